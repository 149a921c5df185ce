// The exported file of two messages that the posting tests share: a reply to
// message 12 in room 3 of forum FABC, then a new message.
#pragma once

#include <string>

namespace lw {

inline const std::string kSeparatorLine(74, '*');

inline const std::string kWorkedExampleExport =
    "Subject: Re: question\r\n"
    "In-Reply-To: <Nifty.FABC.3.12@niftyserve.or.jp>\r\n"
    "\r\n"
    "Thank you.\r\n" +
    kSeparatorLine +
    "\r\n"
    "Subject: hello\r\n"
    "\r\n"
    "First line\r\n"
    "Second line\r\n";

// Its upload file with the default template, the second message answered
// with fxyz and 5.
inline const std::string kWorkedExampleUpload =
    "FABC,3\r\nRE:12\r\nSUB:Re: question\r\nThank you.\r\n/POST\r\n"
    "FXYZ,5\r\nSUB:hello\r\nFirst line\r\nSecond line\r\n/POST\r\n";

}  // namespace lw
