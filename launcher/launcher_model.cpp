#include "launcher_model.h"

#include <algorithm>
#include <cmath>

#include "service_update.h"
#include "tunables.h"

namespace rvlaunch {

using ravek::ReplyStatus;

bool adopt_document(Model& m, const std::string& document) {
  if (!ravek::accept_config(document, m.conf, m.highest_seq)) return false;
  m.have_conf = true;
  return true;
}

namespace {

Net net_of(ReplyStatus s) {
  switch (s) {
    case ReplyStatus::ok: return Net::online;
    case ReplyStatus::not_configured: return Net::not_set_up;
    case ReplyStatus::refused:
    case ReplyStatus::no_connection: break;
  }
  return Net::offline;
}

}  // namespace

bool take_check(Model& m, const ravek::Reply& r) {
  m.net = net_of(r.status);
  return r.status == ReplyStatus::ok && adopt_document(m, r.value);
}

bool take_poll(Model& m, const ravek::Reply& r) {
  if (r.status == ReplyStatus::not_configured) return false;
  return take_check(m, r);
}

bool update_known(const Model& m) { return m.have_conf && ravek::newer(m.conf.latest); }

bool update_offered(const Model& m) { return m.net == Net::online && update_known(m); }

bool auto_update(const Model& m, bool installed_copy, bool core_running) {
  return update_offered(m) && !m.started && installed_copy && !core_running;
}

bool start_beside_update(const Model& m) {
  return update_offered(m) && m.update_failed && !m.conf.update_required;
}

UpdateAction update_action(bool installed_copy, bool core_running) {
  if (!installed_copy) return UpdateAction::open_page;
  return core_running ? UpdateAction::still_running : UpdateAction::download;
}

Msg update_message(UpdateAction a) {
  switch (a) {
    case UpdateAction::still_running: return Msg::still_running;
    case UpdateAction::open_page: return Msg::not_installed;
    case UpdateAction::download: break;
  }
  return Msg::none;
}

bool switch_off_card(const Model& m) {
  return !update_offered(m) && m.have_conf && m.conf.macro_off && !m.conf.update_required;
}

// [Texts]

VersionLine version_line(const Model& m, bool downloading) {
  VersionLine v;
  v.text = "v" + std::string(ravek::kBuildVersion) + "  ·  ";
  if (downloading) {
    v.text += ui::tr("updating to v", "обновление до v") + m.conf.latest + "…";
  } else if (update_known(m)) {
    // NOTE: a cached document names the update offline too; the badge tells the state.
    v.text += ui::tr("update available: v", "доступна версия v") + m.conf.latest + "  ↗";
    v.bright = v.link = true;
  } else if (m.net == Net::not_set_up) {
    v.text += ui::tr("updates: server not connected", "обновления: сервер не подключён");
  } else if (m.net == Net::offline) {
    v.text += ui::tr("updates: no connection", "обновления: нет связи");
  } else if (m.net == Net::connecting) {
    v.text += ui::tr("checking for updates…", "проверка обновлений…");
  } else {
    v.text += ui::tr("up to date", "актуальная версия");
  }
  return v;
}

const char* badge_text(Net n) {
  switch (n) {
    case Net::online: return ui::tr("SERVER ONLINE", "СЕРВЕР НА СВЯЗИ");
    case Net::offline: return ui::tr("NO CONNECTION", "НЕТ СВЯЗИ");
    case Net::not_set_up: return ui::tr("SERVER NOT SET UP", "СЕРВЕР НЕ ПОДКЛЮЧЁН");
    case Net::connecting: break;
  }
  return ui::tr("CONNECTING", "ПОДКЛЮЧЕНИЕ");
}

std::string update_note(const Model& m) {
  if (ui::lang)
    return "Вышла версия " + m.conf.latest +
           ". Чтобы запустить ravek, обновитесь — это займёт пару секунд.";
  return "Version " + m.conf.latest + " is out. Update to start ravek: it takes a few seconds.";
}

const char* action_label(const Model& m, bool check_running, bool download_running) {
  if (update_offered(m))
    return download_running ? ui::tr("Updating…", "Обновляем…") : ui::tr("Update", "Обновить");
  return check_running ? ui::tr("Checking updates…", "Проверка обновлений…")
                       : ui::tr("Start ravek", "Запустить ravek");
}

std::string message_text(Msg msg, const std::string& latest) {
  switch (msg) {
    case Msg::core_missing:
      return ui::tr("ravek-core.exe not found next to the launcher.",
                    "ravek-core.exe не найден рядом с лаунчером.");
    case Msg::still_running:
      return ui::tr("ravek is still running. Close it, then press Update.",
                    "ravek ещё работает. Закройте его и нажмите «Обновить».");
    case Msg::not_installed:
      return ui::tr("This copy doesn't update itself: run the downloaded ravek-setup.exe.",
                    "Эта копия не обновляется сама: запустите скачанный ravek-setup.exe.");
    case Msg::download_failed:
      if (ui::lang)
        return "Не удалось загрузить обновление v" + latest +
               ". Нажмите «Обновить», чтобы попробовать снова, или скачайте его по ссылке ниже.";
      return "Couldn't download update v" + latest +
             ". Press Update to try again, or download it with the link below.";
    case Msg::none: break;
  }
  return {};
}

std::string refusal_text(Refusal r) {
  switch (r) {
    case Refusal::none:
      return ui::tr("The installer did not start.", "Установщик не запустился.");
    case Refusal::address:
      return ui::tr("Its address is not a secure one.", "Его адрес не защищён.");
    case Refusal::no_answer:
      return ui::tr("The download server did not answer.", "Сервер загрузки не ответил.");
    case Refusal::status:
      return ui::tr("The download server refused the file.", "Сервер загрузки не отдал файл.");
    case Refusal::too_large:
      return ui::tr("The file is larger than 64 MB.", "Файл больше 64 МБ.");
    case Refusal::incomplete:
    case Refusal::length_mismatch:
      return ui::tr("The download was cut off.", "Загрузка прервалась.");
    case Refusal::write_failed:
      return ui::tr("The file could not be saved or read back (security software may have taken it).",
                    "Файл не удалось сохранить или прочитать (его могла забрать защитная программа).");
    case Refusal::digest:
      return ui::tr("The file does not match its published checksum.",
                    "Файл не совпадает с опубликованной контрольной суммой.");
    case Refusal::not_newer:
      return ui::tr("The file is not a newer version of ravek.", "Файл — не более новая версия ravek.");
    case Refusal::too_slow:
      return ui::tr("The download server was too slow.", "Сервер загрузки отвечал слишком медленно.");
  }
  return {};
}

std::string message_line(const Model& m, bool downloading, float progress) {
  if (downloading) {
    const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    return ui::tr("Downloading update v", "Загружаем обновление v") + m.conf.latest + "…  " +
           std::to_string(static_cast<int>(p * 100)) + "%";
  }
  std::string line = message_text(m.status, m.conf.latest);
  if (m.status == Msg::download_failed) {
    line += " " + refusal_text(m.refusal);
    if (start_beside_update(m))
      line += ui::tr(" You can start this version meanwhile.", " Пока можно запустить эту версию.");
  }
  return line;
}

const char* reason_text(const Model& m) {
  return m.conf.macro_reason.empty() ? ui::tr("No reason given.", "Причина не указана.")
                                     : m.conf.macro_reason.c_str();
}

}  // namespace rvlaunch
