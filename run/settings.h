// The current value of every option, named by its value name in the settings
// store. Defaults are those of a fresh user.
#pragma once

#include <array>
#include <string>

namespace lw {

struct Settings {
  std::string MyID;
  std::string LogExt = ".log";
  std::string LogDir;
  std::string UpExt = ".txt";
  std::string UpDir;
  std::string ImpExt = ".txt";
  std::string ImpDir;
  // The kind of import file: "Datula" (also when empty or unknown), "mbox"
  // or "Maildir".
  std::string ImportFormat;
  std::string DatulaAccount;
  std::string DatulaDir;
  bool RWoutbox = true;
  bool RWdraft = false;
  bool RWno = false;
  bool Newsgroups = true;
  bool NewsLower = false;
  bool NewsX = true;
  bool InReplyTo = true;
  bool References = false;
  bool RichSubject = false;
  bool NoDupRe = false;
  bool Forum = true;
  bool RoomNumber = true;
  bool RoomName = true;
  bool NiftyHeader = false;
  bool DispGraph = false;
  bool ConvertNow = false;
  bool QuitWhenDone = false;
};

// One row of the settings table, in the order in which the store reads and
// writes them. Exactly one of `text` and `flag` is set.
struct SettingField {
  const char* name;
  std::string Settings::*text;
  bool Settings::*flag;
};

inline constexpr std::array<SettingField, 27> kSettingFields{{
    {"MyID", &Settings::MyID, nullptr},
    {"LogExt", &Settings::LogExt, nullptr},
    {"LogDir", &Settings::LogDir, nullptr},
    {"UpExt", &Settings::UpExt, nullptr},
    {"UpDir", &Settings::UpDir, nullptr},
    {"ImpExt", &Settings::ImpExt, nullptr},
    {"ImpDir", &Settings::ImpDir, nullptr},
    {"DatulaAccount", &Settings::DatulaAccount, nullptr},
    {"DatulaDir", &Settings::DatulaDir, nullptr},
    {"RWoutbox", nullptr, &Settings::RWoutbox},
    {"RWdraft", nullptr, &Settings::RWdraft},
    {"RWno", nullptr, &Settings::RWno},
    {"Newsgroups", nullptr, &Settings::Newsgroups},
    {"NewsLower", nullptr, &Settings::NewsLower},
    {"NewsX", nullptr, &Settings::NewsX},
    {"InReplyTo", nullptr, &Settings::InReplyTo},
    {"References", nullptr, &Settings::References},
    {"RichSubject", nullptr, &Settings::RichSubject},
    {"NoDupRe", nullptr, &Settings::NoDupRe},
    {"Forum", nullptr, &Settings::Forum},
    {"RoomNumber", nullptr, &Settings::RoomNumber},
    {"RoomName", nullptr, &Settings::RoomName},
    {"NiftyHeader", nullptr, &Settings::NiftyHeader},
    {"DispGraph", nullptr, &Settings::DispGraph},
    {"ConvertNow", nullptr, &Settings::ConvertNow},
    {"QuitWhenDone", nullptr, &Settings::QuitWhenDone},
    {"ImportFormat", &Settings::ImportFormat, nullptr},
}};

}  // namespace lw
