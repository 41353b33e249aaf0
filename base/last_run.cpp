/*
 * Keeps the summary of one run as values in a single INI section. WriteLastRun and ReadLastRun
 * share the section name and must agree on the key names.
 */
#include "base/last_run.h"

#include "base/app_ini_storage.h"
#include "base/ini_document.h"
#include "base/path_text.h"

namespace bv {

namespace {
constexpr char kSection[] = "LastRun";
}

std::string LastRunPathFor(const std::string& settingsPath) { return ChangeFileExt(settingsPath, ".lastrun"); }

bool WriteLastRun(const std::string& path, const LastRun& run) {
  // Reads an existing file first; if that fails, Commit returns the load error and this function
  // gives false.
  IniDocument document = IniDocument::Open(path);
  AppIniStorage storage(document, kSection);
  storage.WriteString("When", run.when);
  storage.WriteBool("Quiet", run.quiet);
  storage.WriteInteger("Outcome", run.outcome);
  storage.WriteString("Reason", run.reason);
  storage.WriteString("Index", run.indexPath);
  storage.WriteString("Log", run.logPath);
  // An error_code converts to true on failure, hence the negation.
  return !document.Commit();
}

std::optional<LastRun> ReadLastRun(const std::string& path) {
  IniDocument document = IniDocument::Open(path);
  if (document.LoadError()) return std::nullopt;
  AppIniStorage storage(document, kSection);
  auto outcome = storage.ReadInteger("Outcome");
  // The outcome is the one required value; the others fall back to empty or false.
  if (!outcome) return std::nullopt;
  LastRun run;
  run.outcome = *outcome;
  run.when = storage.ReadString("When").value_or(std::string());
  run.quiet = storage.ReadBool("Quiet").value_or(false);
  run.reason = storage.ReadString("Reason").value_or(std::string());
  run.indexPath = storage.ReadString("Index").value_or(std::string());
  run.logPath = storage.ReadString("Log").value_or(std::string());
  return run;
}

// Outcomes 0 and 3 give no notice, nor does any run that wasn't quiet.
bool DeservesNotice(const LastRun& run) { return run.quiet && (run.outcome == 1 || run.outcome == 2 || run.outcome == 4); }

}  // namespace bv
