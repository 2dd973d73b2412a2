#include "platform/ui_host.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <optional>

namespace platform {

std::vector<int> ButtonsOf(unsigned style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultButtonOf(unsigned style) {
  std::vector<int> buttons = ButtonsOf(style);
  std::size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

namespace {

// A wipe the compiler may not drop as a dead store.
void WipeBytes(char* bytes, std::size_t n) {
  volatile char* p = bytes;
  for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}

}  // namespace

SecretText::~SecretText() {
  Clear();
}

void SecretText::Assign(std::string_view text) {
  Clear();
  longer_ = text.size() > kCapacity;
  size_ = longer_ ? kCapacity : text.size();
  for (std::size_t i = 0; i < size_; ++i) bytes_[i] = text[i];
}

void SecretText::Clear() {
  WipeBytes(bytes_, sizeof bytes_);
  size_ = 0;
  longer_ = false;
}

namespace {

// Writes what it can: a prompt or a line end on a terminal that may be gone.
void WriteToTerminal(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The terminal a secret is being read on, for the signal handlers below:
// before the program stops or ends they give the terminal its echo back,
// and when it goes on they take the echo away again.
volatile sig_atomic_t silenced_fd = -1;
// Whether the echo is off by this reader's doing, and the settings it had.
volatile sig_atomic_t echo_off = 0;
termios silenced_before {};
const char* silenced_prompt = nullptr;
std::size_t silenced_prompt_size = 0;

constexpr tcflag_t kEchoFlags = ECHO | ECHOE | ECHOK | ECHONL;

// The signals that stop the program, and those whose default action ends
// it (the real-time ones are added when the guard is made).
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
struct sigaction actions_before[NSIG] {};
bool taken[NSIG] = {};

// The terminal as it was before the echo went off. Safe in a signal
// handler, as everything the handlers call.
void GiveEchoBack() {
  if (silenced_fd < 0 || echo_off == 0) return;
  ::tcsetattr(silenced_fd, TCSANOW, &silenced_before);
  echo_off = 0;
}

// The echo off, from the settings the terminal has now: after a stop the
// shell may have set it anew. Not from the background, where the terminal
// is the shell's: the read that follows stops the program until it is
// brought forward, and the echo goes then.
void TakeEchoAway(int when) {
  const int fd = silenced_fd;
  if (fd < 0 || echo_off != 0) return;
  const pid_t foreground = ::tcgetpgrp(fd);
  if (foreground > 0 && foreground != ::getpgrp()) return;
  termios now {};
  if (::tcgetattr(fd, &now) != 0) return;
  silenced_before = now;
  now.c_lflag &= ~kEchoFlags;
  if (::tcsetattr(fd, when, &now) == 0) echo_off = 1;
}

// Ctrl-Z (or a read or a setting from the background): the program stops
// with the terminal as the user had it, and once continued the echo goes
// again, what was typed meanwhile (and shown) dropped, and the prompt comes
// back.
void StopWithEchoBack(int signal) {
  const int saved_errno = errno;
  GiveEchoBack();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine {};
  ::sigaction(signal, &stop, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Pending while the handler blocks it; let through, it stops the program
  // here, until it is continued.
  ::raise(signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::pthread_sigmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(signal, &mine, nullptr);
  TakeEchoAway(TCSAFLUSH);
  if (echo_off != 0) WriteToTerminal(silenced_fd, std::string_view(silenced_prompt, silenced_prompt_size));
  errno = saved_errno;
}

// A signal that ends the program: the echo comes back first. A handler
// the program set runs as it would have; when it returns, the program reads
// on and the echo goes again.
void EndWithEchoBack(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  GiveEchoBack();
  const struct sigaction& before = actions_before[signal];
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    before.sa_sigaction(signal, info, context);
    TakeEchoAway(TCSANOW);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    TakeEchoAway(TCSANOW);
  } else {
    // Delivered with its default action once this handler returns.
    ::sigaction(signal, &before, nullptr);
    ::raise(signal);
  }
  errno = saved_errno;
}

// While a secret is read on a terminal: the echo off, and the stopping and
// ending signals handled as above; at the end the terminal's settings and
// the signals' own dispositions come back.
class EchoOffGuard {
 public:
  EchoOffGuard(int fd, std::string_view prompt) {
    silenced_prompt = prompt.data();
    silenced_prompt_size = prompt.size();
    echo_off = 0;
    silenced_fd = fd;
    // No handler of these runs inside another.
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : kStopSignals) sigaddset(&handled, s);
    for (int s : kEndingSignals) sigaddset(&handled, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&handled, s);
    for (int s : kStopSignals) {
      ::sigaction(s, nullptr, &actions_before[s]);
      // A program that handles or ignores a stop keeps it so.
      if ((actions_before[s].sa_flags & SA_SIGINFO) != 0 || actions_before[s].sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = StopWithEchoBack;
      action.sa_mask = handled;
      action.sa_flags = SA_RESTART;
      Take(s, action);
    }
    const auto take_ending = [&](int s) {
      ::sigaction(s, nullptr, &actions_before[s]);
      // A signal the program ignores stays ignored.
      if ((actions_before[s].sa_flags & SA_SIGINFO) == 0 && actions_before[s].sa_handler == SIG_IGN) return;
      struct sigaction action {};
      action.sa_sigaction = EndWithEchoBack;
      action.sa_mask = handled;
      sigorset(&action.sa_mask, &action.sa_mask, &actions_before[s].sa_mask);
      // The program's handler keeps the stack and the restarts it had.
      action.sa_flags = SA_SIGINFO | (actions_before[s].sa_flags & (SA_ONSTACK | SA_RESTART));
      Take(s, action);
    };
    for (int s : kEndingSignals) take_ending(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) take_ending(s);
    TakeEchoAway(TCSAFLUSH);
  }
  ~EchoOffGuard() {
    // A signal that comes meanwhile is delivered afterwards, as the program
    // had it, to a terminal that has its echo back.
    sigset_t blocked;
    sigset_t mask_before;
    sigemptyset(&blocked);
    for (int s = 1; s < NSIG; ++s) {
      if (taken[s]) sigaddset(&blocked, s);
    }
    ::pthread_sigmask(SIG_BLOCK, &blocked, &mask_before);
    for (int s = 1; s < NSIG; ++s) {
      if (!taken[s]) continue;
      ::sigaction(s, &actions_before[s], nullptr);
      taken[s] = false;
    }
    GiveEchoBack();
    silenced_fd = -1;
    silenced_prompt = nullptr;
    silenced_prompt_size = 0;
    ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  }
  EchoOffGuard(const EchoOffGuard&) = delete;
  EchoOffGuard& operator=(const EchoOffGuard&) = delete;

 private:
  static void Take(int s, const struct sigaction& action) {
    if (::sigaction(s, &action, nullptr) == 0) taken[s] = true;
  }
};

}  // namespace

bool ReadSecretLine(int fd, std::string_view prompt, SecretText* secret) {
  constexpr std::size_t kMaxRead = 4096;
  secret->Clear();
  termios before {};
  const bool terminal = ::isatty(fd) == 1 && ::tcgetattr(fd, &before) == 0;
  std::optional<EchoOffGuard> guard;
  if (terminal) {
    guard.emplace(fd, prompt);
    WriteToTerminal(fd, prompt);
  }
  char bytes[SecretText::kCapacity + 1];
  std::size_t kept = 0;
  std::size_t read = 0;
  bool any = false;
  while (read < kMaxRead) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    ++read;
    if (c == '\n') break;
    if (kept < sizeof bytes) bytes[kept++] = c;
  }
  // A line typed on a terminal of Windows' habits, or in a file of them.
  if (kept > 0 && kept <= SecretText::kCapacity && bytes[kept - 1] == '\r') --kept;
  secret->Assign(std::string_view(bytes, kept));
  WipeBytes(bytes, sizeof bytes);
  if (terminal) {
    guard.reset();
    // The line end typed was not echoed either.
    WriteToTerminal(fd, "\n");
  }
  return any;
}

int UiHost::AskPassword(const PasswordPromptRequest& /*request*/, PasswordPromptAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskSaveFile(const SaveFileRequest& /*request*/, std::string* /*path*/) {
  return IDCANCEL;
}

int UiHost::AskText(const TextPromptRequest& /*request*/, std::string* /*text*/) {
  return IDCANCEL;
}

int UiHost::AskDefaultValues(const DefaultValuesRequest& /*request*/, DefaultValuesAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskCopyTables(const CopyTablesRequest& /*request*/, CopyTablesAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskPrinterSetup(const PrinterSetupRequest& /*request*/, PrinterSetupAnswer* /*answer*/) {
  return IDCANCEL;
}

void UiHost::ShowMissingSettings(const MissingSettingsRequest& /*request*/) {}

void UiHost::ShowInvalidSettings(const InvalidSettingsRequest& /*request*/) {}

int UiHost::AskUnsavedRecords(const UnsavedRecordsRequest& /*request*/) {
  return IDCANCEL;
}

int UiHost::AskExportSettings(const SettingsExportRequest& /*request*/, SettingsExportAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskImportSettings(const SettingsImportRequest& /*request*/, SettingsImportAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskTextListing(const TextListingRequest& /*request*/, TextListingAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskExportRecords(const RecordsExportRequest& /*request*/, RecordsExportAnswer* /*answer*/) {
  return IDCANCEL;
}

int UiHost::AskOpenFiles(const OpenFilesRequest& /*request*/, std::vector<ChosenFile>* /*files*/) {
  return IDCANCEL;
}

bool UiHost::ShowTextFile(const TextFileRequest& /*request*/) {
  return false;
}

void UiHost::Beep() {}

void UiHost::PushCursor(int /*resource*/) {}

void UiHost::PopCursor() {}

ScopedCursor::ScopedCursor(int resource) : host_(&CurrentUiHost()) {
  host_->PushCursor(resource);
}

ScopedCursor::~ScopedCursor() {
  host_->PopCursor();
}

namespace {

// Records the request and gives the next scripted answer; an empty script,
// a scripted cancel or no room for the answer cancel.
template <class Request, class Answer>
int AnswerFromScript(const Request& request, Answer* answer, std::vector<Request>* requests,
                     std::deque<std::optional<Answer>>* script) {
  requests->push_back(request);
  if (script->empty()) return IDCANCEL;
  std::optional<Answer> next = script->front();
  script->pop_front();
  if (!next || answer == nullptr) return IDCANCEL;
  *answer = *next;
  return IDOK;
}

}  // namespace

int RecordingUiHost::AskDefaultValues(const DefaultValuesRequest& request, DefaultValuesAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AnswerFromScript(request, answer, &default_values_requests_, &default_values_script_);
}

int RecordingUiHost::AskCopyTables(const CopyTablesRequest& request, CopyTablesAnswer* answer) {
  CopyTablesAnswer elegida;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CopyTablesAnswer* destino = answer != nullptr ? &elegida : nullptr;
    if (AnswerFromScript(request, destino, &copy_tables_requests_, &copy_tables_script_) != IDOK) return IDCANCEL;
  }
  // The copy may show boxes of its own: it runs without the lock.
  if (request.copy_table) {
    if (!request.copy_table(elegida.scope, elegida.source_table, elegida.destination_table)) return IDCANCEL;
    if (elegida.destination_table >= 0 && elegida.destination_table < 64) {
      elegida.copied_tables |= uint64_t{1} << elegida.destination_table;
    }
  }
  *answer = elegida;
  return IDOK;
}

int RecordingUiHost::AskPrinterSetup(const PrinterSetupRequest& request, PrinterSetupAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AnswerFromScript(request, answer, &printer_setup_requests_, &printer_setup_script_);
}

void RecordingUiHost::QueuePrinterSetupAnswer(const PrinterSetupAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  printer_setup_script_.emplace_back(answer);
}

void RecordingUiHost::QueuePrinterSetupCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  printer_setup_script_.emplace_back(std::nullopt);
}

std::vector<PrinterSetupRequest> RecordingUiHost::printer_setup_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return printer_setup_requests_;
}

void RecordingUiHost::QueueDefaultValuesAnswer(const DefaultValuesAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_values_script_.emplace_back(answer);
}

void RecordingUiHost::QueueDefaultValuesCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  default_values_script_.emplace_back(std::nullopt);
}

void RecordingUiHost::QueueCopyTablesAnswer(const CopyTablesAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  copy_tables_script_.emplace_back(answer);
}

void RecordingUiHost::QueueCopyTablesCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  copy_tables_script_.emplace_back(std::nullopt);
}

std::vector<DefaultValuesRequest> RecordingUiHost::default_values_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return default_values_requests_;
}

std::vector<CopyTablesRequest> RecordingUiHost::copy_tables_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return copy_tables_requests_;
}

void RecordingUiHost::ShowMissingSettings(const MissingSettingsRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  missing_settings_.push_back(request);
}

std::vector<MissingSettingsRequest> RecordingUiHost::missing_settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return missing_settings_;
}

void RecordingUiHost::ShowInvalidSettings(const InvalidSettingsRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  invalid_settings_.push_back(request);
}

std::vector<InvalidSettingsRequest> RecordingUiHost::invalid_settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return invalid_settings_;
}

int RecordingUiHost::AskUnsavedRecords(const UnsavedRecordsRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsaved_records_requests_.push_back(request);
  if (unsaved_records_script_.empty()) return IDCANCEL;
  const int respuesta = unsaved_records_script_.front();
  unsaved_records_script_.pop_front();
  return respuesta == IDOK ? IDOK : IDCANCEL;
}

void RecordingUiHost::QueueUnsavedRecordsAnswer(int button) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsaved_records_script_.push_back(button);
}

std::vector<UnsavedRecordsRequest> RecordingUiHost::unsaved_records_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unsaved_records_requests_;
}

int RecordingUiHost::AskExportSettings(const SettingsExportRequest& request, SettingsExportAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AnswerFromScript(request, answer, &export_settings_requests_, &export_settings_script_);
}

int RecordingUiHost::AskImportSettings(const SettingsImportRequest& request, SettingsImportAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AnswerFromScript(request, answer, &import_settings_requests_, &import_settings_script_);
}

int RecordingUiHost::AskTextListing(const TextListingRequest& request, TextListingAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AnswerFromScript(request, answer, &text_listing_requests_, &text_listing_script_);
}

int RecordingUiHost::AskExportRecords(const RecordsExportRequest& request, RecordsExportAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AnswerFromScript(request, answer, &export_records_requests_, &export_records_script_);
}

int RecordingUiHost::AskOpenFiles(const OpenFilesRequest& request, std::vector<ChosenFile>* files) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int r = AnswerFromScript(request, files, &open_files_requests_, &open_files_script_);
  // A dialog that opens files never answers OK without one.
  return r == IDOK && !files->empty() ? IDOK : IDCANCEL;
}

bool RecordingUiHost::ShowTextFile(const TextFileRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_files_.push_back(request);
  if (text_file_failures_ == 0) return true;
  --text_file_failures_;
  return false;
}

void RecordingUiHost::QueueExportSettingsAnswer(const SettingsExportAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  export_settings_script_.emplace_back(answer);
}

void RecordingUiHost::QueueExportSettingsCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  export_settings_script_.emplace_back(std::nullopt);
}

void RecordingUiHost::QueueImportSettingsAnswer(const SettingsImportAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  import_settings_script_.emplace_back(answer);
}

void RecordingUiHost::QueueImportSettingsCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  import_settings_script_.emplace_back(std::nullopt);
}

void RecordingUiHost::QueueTextListingAnswer(const TextListingAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_listing_script_.emplace_back(answer);
}

void RecordingUiHost::QueueTextListingCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_listing_script_.emplace_back(std::nullopt);
}

void RecordingUiHost::QueueExportRecordsAnswer(const RecordsExportAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  export_records_script_.emplace_back(answer);
}

void RecordingUiHost::QueueExportRecordsCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  export_records_script_.emplace_back(std::nullopt);
}

void RecordingUiHost::QueueOpenFilesAnswer(std::vector<ChosenFile> files) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_files_script_.emplace_back(std::move(files));
}

void RecordingUiHost::QueueTextFileFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++text_file_failures_;
}

std::vector<SettingsExportRequest> RecordingUiHost::export_settings_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return export_settings_requests_;
}

std::vector<SettingsImportRequest> RecordingUiHost::import_settings_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return import_settings_requests_;
}

std::vector<TextListingRequest> RecordingUiHost::text_listing_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_listing_requests_;
}

std::vector<RecordsExportRequest> RecordingUiHost::export_records_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return export_records_requests_;
}

std::vector<OpenFilesRequest> RecordingUiHost::open_files_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_files_requests_;
}

std::vector<TextFileRequest> RecordingUiHost::text_files() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_files_;
}

void RecordingUiHost::Beep() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++beeps_;
}

void RecordingUiHost::PushCursor(int resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursors_pushed_.push_back(resource);
  ++cursor_depth_;
}

void RecordingUiHost::PopCursor() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cursor_depth_ > 0) --cursor_depth_;
}

std::vector<int> RecordingUiHost::cursors_pushed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursors_pushed_;
}

int RecordingUiHost::cursor_depth() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_depth_;
}

int RecordingUiHost::beeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return beeps_;
}

RecordingUiHost::~RecordingUiHost() {
  for (ScriptedPassword& s : password_script_) Wipe(&s);
}

void RecordingUiHost::Wipe(ScriptedPassword* scripted) {
  WipeBytes(scripted->user.data(), scripted->user.size());
  WipeBytes(scripted->password.data(), scripted->password.size());
  scripted->user.clear();
  scripted->password.clear();
}

int RecordingUiHost::AskPassword(const PasswordPromptRequest& request, PasswordPromptAnswer* answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  password_prompts_.push_back(request);
  if (password_script_.empty()) return IDCANCEL;
  ScriptedPassword& next = password_script_.front();
  int result = IDCANCEL;
  if (!next.cancel && answer != nullptr) {
    answer->user.Assign(request.ask_user ? next.user : std::string_view());
    answer->password.Assign(next.password);
    result = IDOK;
  }
  Wipe(&next);
  password_script_.pop_front();
  return result;
}

void RecordingUiHost::QueuePasswordAnswer(std::string_view user, std::string_view password) {
  std::lock_guard<std::mutex> lock(mutex_);
  ScriptedPassword& s = password_script_.emplace_back();  // built in place: no copy left behind
  s.user.assign(user);
  s.password.assign(password);
}

void RecordingUiHost::QueuePasswordCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  password_script_.emplace_back().cancel = true;
}

int RecordingUiHost::AskSaveFile(const SaveFileRequest& request, std::string* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  save_file_requests_.push_back(request);
  if (save_file_script_.empty()) return IDCANCEL;
  std::string chosen = std::move(save_file_script_.front());
  save_file_script_.pop_front();
  if (path == nullptr) return IDCANCEL;
  *path = std::move(chosen);
  return IDOK;
}

void RecordingUiHost::QueueSaveFileAnswer(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  save_file_script_.push_back(std::move(path));
}

int RecordingUiHost::AskText(const TextPromptRequest& request, std::string* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_requests_.push_back(request);
  if (text_script_.empty() || text == nullptr) return IDCANCEL;
  *text = std::move(text_script_.front());
  text_script_.pop_front();
  return IDOK;
}

void RecordingUiHost::QueueTextAnswer(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_script_.push_back(std::move(text));
}

std::vector<TextPromptRequest> RecordingUiHost::text_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_requests_;
}

std::vector<SaveFileRequest> RecordingUiHost::save_file_requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return save_file_requests_;
}

std::vector<PasswordPromptRequest> RecordingUiHost::password_prompts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return password_prompts_;
}

int RecordingUiHost::ShowMessageBox(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.push_back(request);
  int answer = DefaultButtonOf(request.style);
  if (!script_.empty()) {
    int scripted = script_.front();
    script_.pop_front();
    std::vector<int> offered = ButtonsOf(request.style);
    if (std::find(offered.begin(), offered.end(), scripted) != offered.end()) answer = scripted;
  }
  answers_.push_back(answer);
  return answer;
}

void RecordingUiHost::ShowFailureDialog(const FailureDialogRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_dialogs_.push_back(request);
}

void RecordingUiHost::QueueAnswer(int button) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(button);
}

std::vector<MessageBoxRequest> RecordingUiHost::boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

std::vector<FailureDialogRequest> RecordingUiHost::failure_dialogs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_dialogs_;
}

std::vector<int> RecordingUiHost::answers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_;
}

void RecordingUiHost::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.clear();
  failure_dialogs_.clear();
  password_prompts_.clear();
  answers_.clear();
  script_.clear();
  for (ScriptedPassword& s : password_script_) Wipe(&s);
  password_script_.clear();
  save_file_requests_.clear();
  save_file_script_.clear();
  text_requests_.clear();
  text_script_.clear();
  default_values_requests_.clear();
  default_values_script_.clear();
  copy_tables_requests_.clear();
  missing_settings_.clear();
  copy_tables_script_.clear();
  invalid_settings_.clear();
  unsaved_records_requests_.clear();
  unsaved_records_script_.clear();
  export_settings_requests_.clear();
  export_settings_script_.clear();
  import_settings_requests_.clear();
  import_settings_script_.clear();
  text_listing_requests_.clear();
  text_listing_script_.clear();
  export_records_requests_.clear();
  export_records_script_.clear();
  open_files_requests_.clear();
  open_files_script_.clear();
  text_files_.clear();
  text_file_failures_ = 0;
  printer_setup_requests_.clear();
  printer_setup_script_.clear();
  cursors_pushed_.clear();
  cursor_depth_ = 0;
  beeps_ = 0;
}

namespace {
std::atomic<UiHost*> g_host{nullptr};
}

RecordingUiHost& DefaultRecordingUiHost() {
  static RecordingUiHost* host = new RecordingUiHost();
  return *host;
}

UiHost& CurrentUiHost() {
  UiHost* host = g_host.load();
  return host != nullptr ? *host : DefaultRecordingUiHost();
}

UiHost* SetUiHost(UiHost* host) {
  UiHost* previous = g_host.exchange(host);
  return previous != nullptr ? previous : &DefaultRecordingUiHost();
}

}  // namespace platform
