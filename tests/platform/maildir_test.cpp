#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/maildir.h"
#include "run/errors.h"
#include "tests/support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(MaildirFolder, CreatesTheFolderAndItsThreeSubfolders) {
  TempDir dir;
  MaildirFolder folder(dir.Path("a/"));
  EXPECT_EQ(Names(dir.Path("a")), (std::set<std::string>{"cur", "new", "tmp"}));
  // An existing Maildir is taken as it is.
  dir.Write("a/new/kept", "x");
  MaildirFolder again(dir.Path("a"));
  EXPECT_EQ(Names(dir.Path("a/new")), std::set<std::string>{"kept"});
}

TEST(MaildirFolder, RefusesAFileInTheFoldersPlace) {
  TempDir dir;
  dir.Write("plain", "text");
  EXPECT_THROW(MaildirFolder(dir.Path("plain")), FileError);
  dir.Write("b/new", "a file where a folder belongs");
  EXPECT_THROW(MaildirFolder(dir.Path("b")), FileError);
}

TEST(MaildirFolder, AMessageIsSeenInNewOnlyOnceDelivered) {
  TempDir dir;
  MaildirFolder folder(dir.Path("box"));
  OutputFile& out = folder.Begin();
  out.Write("Subject: one\n\nbody\n");
  EXPECT_TRUE(Names(dir.Path("box/new")).empty());
  EXPECT_EQ(Names(dir.Path("box/tmp")).size(), 1u);
  folder.Deliver();
  const std::set<std::string> delivered = Names(dir.Path("box/new"));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(Names(dir.Path("box/tmp")).empty());
  EXPECT_EQ(dir.Read("box/new/" + *delivered.begin()), "Subject: one\n\nbody\n");
}

TEST(MaildirFolder, AnUndeliveredMessageLeavesNothingBehind) {
  TempDir dir;
  {
    MaildirFolder folder(dir.Path("box"));
    folder.Begin().Write("half a mess");
    folder.Begin().Write("the next one abandons it");
    EXPECT_EQ(Names(dir.Path("box/tmp")).size(), 1u);
  }
  EXPECT_TRUE(Names(dir.Path("box/tmp")).empty());
  EXPECT_TRUE(Names(dir.Path("box/new")).empty());
}

TEST(UniqueDeliveryTag, NeverRepeatsAndHoldsOnlySafeBytes) {
  std::set<std::string> tags;
  for (int i = 0; i < 1000; ++i) {
    const std::string tag = UniqueDeliveryTag();
    EXPECT_EQ(tag.find_first_not_of("0123456789.MPQ"), std::string::npos) << tag;
    tags.insert(tag);
  }
  EXPECT_EQ(tags.size(), 1000u);
  EXPECT_EQ(MaildirHostName().find_first_of("/:"), std::string::npos);
}

}  // namespace
}  // namespace lw
