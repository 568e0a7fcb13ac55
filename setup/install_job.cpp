#include "install_job.h"

#include <vector>

#include "install_rules.h"
#include "settings.h"
#include "tunables.h"

namespace rvsetup {

std::string error_text(const std::string& name, uint32_t code) {
  using ui::tr;
  if (code == 112) return name + tr(": the disk is full.", ": диск заполнен.");
  if (code == 5)
    return name + tr(": access denied. Pick a folder of your own (no admin rights are used), e.g. the default one.",
                     ": нет доступа. Выберите свою папку (права администратора не используются), например "
                     "папку по умолчанию.");
  return name + tr(": error ", ": ошибка ") + std::to_string(code) + ".";
}

std::string error_message(const JobError& e) {
  using ui::tr;
  switch (e.kind) {
    case JobError::none: return {};
    case JobError::bad_folder:
      return tr("Enter the full path of the folder, e.g. C:\\Games\\ravek.",
                "Укажите полный путь к папке, например C:\\Games\\ravek.");
    case JobError::create_folder: return error_text(tr("Can't create the folder", "Не удалось создать папку"), e.code);
    case JobError::running:
      return tr("ravek is running. Close it (the app and the launcher) and press Retry.",
                "ravek запущен. Закройте его (приложение и лаунчер) и нажмите «Повторить».");
    case JobError::file: return error_text(e.name, e.code);
    case JobError::start_menu:
      return tr("Can't create the Start menu shortcut.", "Не удалось создать ярлык в меню «Пуск».");
    case JobError::apps_entry:
      return tr("Can't add ravek to Windows \"Apps\".", "Не удалось добавить ravek в «Приложения» Windows.");
    case JobError::not_installed: return tr("ravek is not installed.", "ravek не установлен.");
    case JobError::leftover:
      return tr("These files could not be removed: ", "Не удалось удалить файлы: ") + e.name +
             tr(". Close what uses them and press Retry; ravek stays in Windows \"Apps\" until they are gone.",
                ". Закройте то, что их использует, и нажмите «Повторить»; ravek останется в «Приложениях» "
                "Windows, пока они не удалены.");
  }
  return {};
}

bool store_lang(ui::Settings& settings, int lang, bool force) {
  if (settings.unreadable() || (!force && settings.has("lang"))) return false;
  settings.set("lang", lang ? "ru" : "en");
  return settings.save();
}

namespace {

bool in_use(InstallOps& ops, const InstallJob& job) {
  return ops.any_in_use(job.dir) || (!job.old_dir.empty() && ops.any_in_use(job.old_dir));
}

// Gives the closing launcher and application time to release their files.
void wait_until_free(InstallOps& ops, const InstallJob& job) {
  for (int i = 0; i < kWaitChecks && in_use(ops, job); ++i)
    if (i + 1 < kWaitChecks) ops.sleep_ms(kWaitStepMs);
}

// The payload and uninstall.exe, in the order they are written and put in place.
std::vector<const char*> file_names() {
  std::vector<const char*> names;
  for (const PayloadFile& f : kFiles) names.push_back(f.name);
  names.push_back(kUninstaller);
  return names;
}

// Every file is written whole before the first one replaces anything, and all of them are
// put in place or none: a second file that fails must not leave a new launcher beside an
// old application (which would then never be offered the update again).
JobError write_files(InstallOps& ops, const std::string& dir, std::atomic<float>& progress) {
  const std::vector<const char*> names = file_names();
  auto drop_all = [&] {
    for (const char* name : names) ops.drop_spares(dir, name);
  };
  // A program started since the in-use check makes a write fail with "access denied" or a
  // sharing violation; the user is told that ravek runs, not to pick another folder.
  auto failed = [&](const char* name, uint32_t code) -> JobError {
    drop_all();
    if (ops.any_in_use(dir)) return {JobError::running};
    return {JobError::file, name, code};
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const uint32_t code = i < kFiles.size() ? ops.stage_payload(dir, kFiles[i].resource, names[i])
                                            : ops.stage_uninstaller(dir);
    if (code) return failed(names[i], code);
    progress = static_cast<float>(i + 1) / 6;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (const uint32_t code = ops.swap_in(dir, names[i])) {
      for (size_t j = i; j-- > 0;) ops.swap_back(dir, names[j]);
      return failed(names[i], code);
    }
  }
  drop_all();
  progress = 4.0f / 6;
  return {};
}

}  // namespace

JobError run_install(InstallOps& ops, const InstallJob& job, std::atomic<float>& progress) {
  if (job.dir.empty()) return {JobError::bad_folder};
  const uint32_t created = ops.create_folder(job.dir);
  if (created != 0 && created != 80 && created != 183) return {JobError::create_folder, {}, created};
  // A folder is ours when this install made it, or when it is the registered one we made.
  const bool made = created == 0 || (job.old_dir_made && !job.old_dir.empty() && ops.same_folder(job.old_dir, job.dir));
  if (job.update) wait_until_free(ops, job);
  if (in_use(ops, job)) return {JobError::running};

  if (JobError e = write_files(ops, job.dir, progress)) return e;

  if (!ops.make_start_link(job.dir)) return {JobError::start_menu};
  ops.set_desktop_link(job.dir, job.desktop);
  progress = 5.0f / 6;

  if (!ops.write_apps_entry(job.dir, made)) return {JobError::apps_entry};
  // A reinstall into another folder takes the old copy away; the settings stay.
  if (!job.old_dir.empty() && !ops.same_folder(job.old_dir, job.dir)) ops.remove_install(job.old_dir, job.old_dir_made);
  ops.write_lang(job.lang, job.lang_set);
  progress = 1;
  return {};
}

JobError run_uninstall(InstallOps& ops, const UninstallJob& job, std::atomic<float>& progress) {
  if (job.dir.empty()) return {JobError::not_installed};
  if (ops.any_in_use(job.dir)) return {JobError::running};
  const std::vector<std::string> left = ops.remove_install(job.dir, job.made_folder);
  progress = 0.3f;
  ops.remove_links();
  // While files remain the "Apps" entry stays, so that the uninstall can be run again.
  if (left.empty()) ops.remove_apps_entry();
  progress = 0.7f;
  if (job.wipe) ops.wipe_data();
  progress = 1;
  if (left.empty()) return {};
  std::string names;
  for (const std::string& n : left) names += (names.empty() ? "" : ", ") + n;
  return {JobError::leftover, names};
}

}  // namespace rvsetup
