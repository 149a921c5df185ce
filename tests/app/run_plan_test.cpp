/*
 * Checks PlanRun, which turns a chosen path and the Settings into a mode, input, output, import
 * format and list of companion files, as a table of named cases. An empty chosen path selects the
 * mailbox under DatulaDir. A log import with an ImportFormat value it does not recognize is
 * refused with UnknownImportFormatError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_plan.h"
#include "encoding/sjis_literals.h"
#include "run/settings.h"

namespace lw {
namespace {

// Paths here are names only: planning reads nothing from the disk.
struct PlanCase {
  const char* name;
  std::string chosen;  // empty: the mailbox
  std::string input;
  Settings settings;
  ConversionMode mode;
  std::string output;
  ImportFormat format;
  // The files planned beside a mailbox, its ".idx" and ".$$$" siblings. Empty for the other modes.
  std::vector<std::string> companions;
};

// Starts from default Settings with DatulaDir "/d/acc" and applies one change. The captureless
// lambdas in the table convert to this function pointer.
Settings With(void (*change)(Settings&)) {
  Settings settings;
  settings.DatulaDir = "/d/acc";
  change(settings);
  return settings;
}

TEST(RunPlan, FromInputAndSettings) {
  const std::vector<PlanCase> cases = {
      {"a log beside itself", "/l/0612.log", "/l/0612.log", With([](Settings&) {}), ConversionMode::LogImport, "/l/0612.txt",
       ImportFormat::Datula, {}},
      {"LogExt matched without regard to case", "/l/0612.LOG", "/l/0612.LOG", With([](Settings&) {}), ConversionMode::LogImport,
       "/l/0612.TXT", ImportFormat::Datula, {}},
      {"a log into ImpDir, its separators trimmed", "/l/0612.log", "/l/0612.log",
       With([](Settings& s) { s.ImpDir = "/imports//"; }), ConversionMode::LogImport, "/imports/0612.txt",
       ImportFormat::Datula, {}},
      {"mbox takes its own extension while ImpExt is the default", "/l/1998.log", "/l/1998.log",
       With([](Settings& s) { s.ImportFormat = "MBOX"; }), ConversionMode::LogImport, "/l/1998.mbox",
       ImportFormat::Mbox, {}},
      {"Maildir likewise, keeping the log's letter case", "/l/1998.LOG", "/l/1998.LOG",
       With([](Settings& s) { s.ImportFormat = "maildir"; }), ConversionMode::LogImport, "/l/1998.MAILDIR",
       ImportFormat::Maildir, {}},
      {"an extension the user chose stays", "/l/1998.log", "/l/1998.log",
       With([](Settings& s) {
         s.ImportFormat = "mbox";
         s.ImpExt = ".mbx";
       }),
       ConversionMode::LogImport, "/l/1998.mbx", ImportFormat::Mbox, {}},
      {"Datula by name", "/l/1998.log", "/l/1998.log", With([](Settings& s) { s.ImportFormat = "datula"; }),
       ConversionMode::LogImport, "/l/1998.txt", ImportFormat::Datula, {}},
      {"an export file into UpDir", "/e/memo.doc", "/e/memo.doc", With([](Settings& s) { s.UpDir = "/up"; }),
       ConversionMode::ExportPosting, "/up/memo.txt", ImportFormat::Datula, {}},
      {"a posting ignores ImportFormat", "/e/memo.doc", "/e/memo.doc", With([](Settings& s) { s.ImportFormat = "Mbox0"; }),
       ConversionMode::ExportPosting, "/e/memo.txt", ImportFormat::Datula, {}},
      {"the sent mailbox in the account's folder", "", "/d/acc/sent.mbx", With([](Settings&) {}), ConversionMode::MailboxPosting,
       "/d/acc/sent.txt", ImportFormat::Datula, {"/d/acc/sent.idx", "/d/acc/sent.$$$"}},
      {"the draft mailbox", "", "/d/acc/draft.mbx", With([](Settings& s) { s.RWdraft = true; }), ConversionMode::MailboxPosting,
       "/d/acc/draft.txt", ImportFormat::Datula, {"/d/acc/draft.idx", "/d/acc/draft.$$$"}},
      {"a mailbox whose extension is LogExt goes where imports go", "", "/d/acc/sent.mbx",
       With([](Settings& s) {
         s.LogExt = ".mbx";
         s.ImpDir = "/imports";
       }),
       ConversionMode::MailboxPosting, "/imports/sent.txt", ImportFormat::Datula,
       {"/d/acc/sent.idx", "/d/acc/sent.$$$"}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // PlanRun takes the chosen path and the settings only, so every case is independent.
    const RunPlan plan = PlanRun(c.chosen, c.settings);
    EXPECT_EQ(plan.mode, c.mode);
    EXPECT_EQ(plan.input, c.input);
    EXPECT_EQ(plan.output, c.output);
    EXPECT_EQ(plan.format, c.format);
    EXPECT_EQ(plan.companions, c.companions);
  }
}

// The accepted cases show the name matches regardless of case. A trailing digit, a variant name or
// a leading space is refused.
TEST(RunPlan, UnknownImportFormatIsRefusedForALogImport) {
  for (const char* value : {"Mbox0", "mboxrd", " mbox", "Datula2"}) {
    SCOPED_TRACE(value);
    Settings settings;
    settings.ImportFormat = value;
    try {
      PlanRun("/l/x.log", settings);
      // Reached only if PlanRun returned, which the test counts as a failure.
      ADD_FAILURE() << "planned";
    } catch (const UnknownImportFormatError& e) {
      EXPECT_EQ(e.value(), value);
      // The error keeps the raw value and formats it into the Shift_JIS message pattern.
      EXPECT_EQ(std::string(e.what()), FormatMessage(sjis::kErrUnknownImportFormat, value));
    }
  }
}

}  // namespace
}  // namespace lw
