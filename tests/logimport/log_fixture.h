// Builders for session-log lines laid out in the service's byte columns, and
// for the CR LF text of logs and import files.
#pragma once

#include <cassert>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "encoding/sjis_literals.h"

namespace lw::testlog {

// A handle name in Shift_JIS (ほしぞら), 8 bytes.
inline constexpr std::string_view kJapaneseHandle = "\x82\xd9\x82\xb5\x82\xbc\x82\xe7";
// 雑談, a room name.
inline constexpr std::string_view kJapaneseRoom = "\x8e\x47\x92\x6b";

inline std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Every line followed by CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

inline std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

// "- FORUM     MES(nn) name ... yy/mm/dd -"; an empty forum gives a Patio room.
inline std::string RoomHeader(std::string_view forum, int number, std::string_view name, std::string_view date) {
  char room[16];
  std::snprintf(room, sizeof room, "MES(%02d) ", number);
  std::string line = "- ";
  if (!forum.empty()) line += Pad(forum, 10);
  return line + room + Pad(name, 30) + " " + std::string(date) + " -";
}

// Forum header line 1: "0345/0352 ID handle" up to byte 38, subject from 39.
inline std::string ForumLine1(int number, int width, std::string_view id, std::string_view handle,
                              std::string_view subject) {
  char head[32];
  std::snprintf(head, sizeof head, "%0*d/%0*d ", width, number, width, number + 7);
  std::string first = std::string(head) + std::string(id) + " ";
  assert(first.size() + handle.size() <= 38);
  return Pad(first + std::string(handle), 38) + std::string(subject);
}

inline std::string ForumLine2(std::string_view date, std::string_view time, std::string_view reply = {}) {
  std::string line = "    " + std::string(date) + " " + std::string(time);
  if (!reply.empty()) line += "  " + std::string(reply);
  return line;
}

// Mail list line: number and handle up to byte 21, ID from 22, date from 39.
inline std::string MailLine1(int index, std::string_view handle, std::string_view id, std::string_view date,
                             std::string_view time) {
  char head[16];
  std::snprintf(head, sizeof head, "%3d ", index);
  return Pad(std::string(head) + std::string(handle), 21) + Pad(id, 17) + std::string(date) + " " + std::string(time);
}

inline std::string MailLine2(std::string_view subject) {
  return "    " + std::string(sjis::kSubjectMark) + std::string(subject);
}

}  // namespace lw::testlog
