#include <gtest/gtest.h>

#include "platform/ui_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(UiHost, ButtonsAndDefaults) {
  struct Caso {
    unsigned style;
    std::vector<int> botones;
    int defecto;
  };
  const Caso casos[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDRETRY},  // no third button
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(platform::ButtonsOf(c.style), c.botones) << c.style;
    EXPECT_EQ(platform::DefaultButtonOf(c.style), c.defecto) << c.style;
  }
}

TEST(UiHost, RecordingHostAnswersFromItsScript) {
  platform::RecordingUiHost host;
  host.QueueAnswer(IDNO);
  host.QueueAnswer(IDRETRY);  // not offered by a yes/no box
  platform::MessageBoxRequest r;
  r.text = "¿Seguir?";
  r.style = MB_YESNO;
  EXPECT_EQ(host.ShowMessageBox(r), IDNO);
  EXPECT_EQ(host.ShowMessageBox(r), IDYES);
  EXPECT_EQ(host.ShowMessageBox(r), IDYES);
  EXPECT_EQ(host.boxes().size(), 3u);
  EXPECT_EQ(host.answers(), (std::vector<int>{IDNO, IDYES, IDYES}));
  host.ShowFailureDialog({platform::kNoWindow, "m", "d"});
  EXPECT_EQ(host.failure_dialogs().size(), 1u);
  host.Clear();
  EXPECT_TRUE(host.boxes().empty());
}

TEST(UiHost, CurrentHostCanBeReplacedAndRestored) {
  platform::RecordingUiHost mio;
  platform::UiHost* anterior = platform::SetUiHost(&mio);
  EXPECT_EQ(&platform::CurrentUiHost(), &mio);
  platform::SetUiHost(nullptr);
  EXPECT_EQ(&platform::CurrentUiHost(), &platform::DefaultRecordingUiHost());
  platform::SetUiHost(anterior == &platform::DefaultRecordingUiHost() ? nullptr : anterior);
}

}  // namespace

TEST(UiHost, PasswordPromptsAreAnsweredFromTheirScriptThenCancelled) {
  platform::RecordingUiHost host;
  host.QueuePasswordAnswer("usuario", "clave");
  host.QueuePasswordCancel();
  platform::PasswordPromptRequest solo;
  solo.title = "Dirección: 3";
  platform::PasswordPromptRequest doble = solo;
  doble.ask_user = true;

  platform::PasswordPromptAnswer a;
  EXPECT_EQ(host.AskPassword(solo, &a), IDOK);
  EXPECT_EQ(a.user.view(), "");  // no user asked: none given
  EXPECT_EQ(a.password.view(), "clave");
  platform::PasswordPromptAnswer b;
  EXPECT_EQ(host.AskPassword(doble, &b), IDCANCEL);
  EXPECT_EQ(host.AskPassword(doble, &b), IDCANCEL);  // script exhausted
  ASSERT_EQ(host.password_prompts().size(), 3u);
  EXPECT_EQ(host.password_prompts()[0].title, "Dirección: 3");
}

TEST(UiHost, SaveFileDialogsAreAnsweredFromTheirScriptThenCancelled) {
  platform::RecordingUiHost host;
  host.QueueSaveFileAnswer("/tmp/config.cfp");
  platform::SaveFileRequest peticion;
  peticion.default_name = "ABC_1.05_4660";
  std::string path = "sin tocar";
  EXPECT_EQ(host.AskSaveFile(peticion, &path), IDOK);
  EXPECT_EQ(path, "/tmp/config.cfp");
  path = "sin tocar";
  EXPECT_EQ(host.AskSaveFile(peticion, &path), IDCANCEL);
  EXPECT_EQ(path, "sin tocar");
  ASSERT_EQ(host.save_file_requests().size(), 2u);
  EXPECT_EQ(host.save_file_requests()[1].default_name, "ABC_1.05_4660");
  host.Clear();
  EXPECT_TRUE(host.save_file_requests().empty());
}

TEST(UiHost, TextPromptsAreAnsweredFromTheirScriptThenCancelled) {
  platform::RecordingUiHost host;
  host.QueueTextAnswer("CRV_1");
  platform::TextPromptRequest peticion;
  peticion.title = "Identificador";
  std::string texto = "sin tocar";
  EXPECT_EQ(host.AskText(peticion, &texto), IDOK);
  EXPECT_EQ(texto, "CRV_1");
  texto = "sin tocar";
  EXPECT_EQ(host.AskText(peticion, &texto), IDCANCEL);
  EXPECT_EQ(texto, "sin tocar");
  ASSERT_EQ(host.text_requests().size(), 2u);
  EXPECT_EQ(host.text_requests()[1].title, "Identificador");
  // A host that cannot ask cancels.
  struct Mudo : platform::UiHost {
    int ShowMessageBox(const platform::MessageBoxRequest&) override { return IDOK; }
    void ShowFailureDialog(const platform::FailureDialogRequest&) override {}
  } mudo;
  EXPECT_EQ(mudo.AskText(peticion, &texto), IDCANCEL);
}

TEST(UiHost, SettingsDialogsAreAnsweredFromTheirScriptThenCancelled) {
  platform::RecordingUiHost host;
  host.QueueDefaultValuesAnswer({0b101, platform::kSettingsAll, true});
  host.QueueDefaultValuesCancel();
  host.QueueCopyTablesAnswer({platform::kSettingsOfPanel, 1, 2});
  platform::DefaultValuesRequest valores;
  valores.table_count = 4;
  valores.current_table = 2;
  platform::DefaultValuesAnswer r;
  EXPECT_EQ(host.AskDefaultValues(valores, &r), IDOK);
  EXPECT_EQ(r.table_mask, 0b101u);
  EXPECT_EQ(r.choice, platform::kSettingsAll);
  EXPECT_TRUE(r.only_differences);
  platform::DefaultValuesAnswer sin_tocar;
  EXPECT_EQ(host.AskDefaultValues(valores, &sin_tocar), IDCANCEL);
  EXPECT_EQ(host.AskDefaultValues(valores, &sin_tocar), IDCANCEL);  // script exhausted
  EXPECT_EQ(sin_tocar.choice, 0);
  platform::CopyTablesAnswer c;
  EXPECT_EQ(host.AskCopyTables(platform::CopyTablesRequest{}, &c), IDOK);
  EXPECT_EQ(c.source_table, 1);
  EXPECT_EQ(c.destination_table, 2);
  EXPECT_EQ(host.AskCopyTables(platform::CopyTablesRequest{}, &c), IDCANCEL);
  ASSERT_EQ(host.default_values_requests().size(), 3u);
  EXPECT_EQ(host.default_values_requests()[2].current_table, 2);
  EXPECT_EQ(host.copy_tables_requests().size(), 2u);
  // A host that cannot ask cancels.
  EXPECT_EQ(host.UiHost::AskCopyTables(platform::CopyTablesRequest{}, &c), IDCANCEL);
  host.Clear();
  EXPECT_TRUE(host.default_values_requests().empty());
  EXPECT_TRUE(host.copy_tables_requests().empty());
}

// A scripted copy presses OK once through the request's copy: the
// destination copied ends with OK, nothing copied cancels the dialog. The
// copy may itself show a box on the same host.
TEST(UiHost, ScriptedCopyTablesCopiesThroughTheRequest) {
  platform::RecordingUiHost host;
  std::vector<std::string> llamadas;
  platform::CopyTablesRequest peticion;
  peticion.copy_table = [&](int alcance, int origen, int destino) {
    llamadas.push_back(std::to_string(alcance) + ":" + std::to_string(origen) + "->" + std::to_string(destino));
    platform::MessageBoxRequest caja;
    caja.text = "copia";
    host.ShowMessageBox(caja);
    return destino != 0;
  };
  host.QueueCopyTablesAnswer({platform::kSettingsAll, 1, 3});
  host.QueueCopyTablesAnswer({platform::kSettingsSelected, 1, 0});
  platform::CopyTablesAnswer c;
  EXPECT_EQ(host.AskCopyTables(peticion, &c), IDOK);
  EXPECT_EQ(c.copied_tables, 0b1000u);
  platform::CopyTablesAnswer sin_copia;
  EXPECT_EQ(host.AskCopyTables(peticion, &sin_copia), IDCANCEL);
  EXPECT_EQ(sin_copia.copied_tables, 0u);
  EXPECT_EQ(llamadas, (std::vector<std::string>{"3:1->3", "1:1->0"}));
  EXPECT_EQ(host.boxes().size(), 2u);
}

TEST(UiHost, SecretTextKeepsItsCapacityAndIsWiped) {
  platform::SecretText s;
  s.Assign(std::string(300, 'x'));
  EXPECT_TRUE(s.longer());
  EXPECT_EQ(s.view().size(), platform::SecretText::kCapacity);
  s.Assign("abc");
  EXPECT_FALSE(s.longer());
  EXPECT_EQ(s.view(), "abc");
  const char* datos = s.view().data();
  s.Clear();
  EXPECT_EQ(s.view(), "");
  EXPECT_EQ(datos[0], 0);  // the bytes themselves, not only the size
}

namespace {

TEST(UiHost, SettingsFileDialogsAndTheTextEditorAreRecorded) {
  platform::RecordingUiHost host;
  platform::SettingsExportAnswer e;
  e.path = "/x/a.xml";
  e.table_mask = 0b11;
  host.QueueExportSettingsAnswer(e);
  host.QueueExportSettingsCancel();
  platform::SettingsImportAnswer i;
  i.path = "/x/b.pr3";
  host.QueueImportSettingsAnswer(i);
  host.QueueOpenFilesAnswer({{"/x", "a.osc"}, {"/x", "b.osc"}});
  host.QueueOpenFilesAnswer({});
  host.QueueTextFileFailure();

  platform::SettingsExportRequest pe;
  pe.default_name = "equipo";
  platform::SettingsExportAnswer re;
  EXPECT_EQ(host.AskExportSettings(pe, &re), IDOK);
  EXPECT_EQ(re.path, "/x/a.xml");
  EXPECT_EQ(re.table_mask, 0b11u);
  EXPECT_EQ(host.AskExportSettings(pe, &re), IDCANCEL);
  EXPECT_EQ(host.AskExportSettings(pe, &re), IDCANCEL);  // script exhausted
  ASSERT_EQ(host.export_settings_requests().size(), 3u);
  EXPECT_EQ(host.export_settings_requests()[0].default_name, "equipo");

  platform::SettingsImportAnswer ri;
  EXPECT_EQ(host.AskImportSettings(platform::SettingsImportRequest{}, &ri), IDOK);
  EXPECT_EQ(ri.path, "/x/b.pr3");
  EXPECT_EQ(host.AskImportSettings(platform::SettingsImportRequest{}, &ri), IDCANCEL);
  EXPECT_EQ(host.import_settings_requests().size(), 2u);

  std::vector<platform::ChosenFile> ficheros;
  EXPECT_EQ(host.AskOpenFiles(platform::OpenFilesRequest{}, &ficheros), IDOK);
  EXPECT_EQ(ficheros, (std::vector<platform::ChosenFile>{{"/x", "a.osc"}, {"/x", "b.osc"}}));
  // No file chosen is no answer.
  EXPECT_EQ(host.AskOpenFiles(platform::OpenFilesRequest{}, &ficheros), IDCANCEL);
  EXPECT_EQ(host.open_files_requests().size(), 2u);

  // The editor: the failure scripted, then editors that ran; every file
  // recorded.
  EXPECT_FALSE(host.ShowTextFile({platform::kNoWindow, "gedit --wait", "/tmp/r1.txt", ""}));
  EXPECT_TRUE(host.ShowTextFile({platform::kNoWindow, "gedit --wait", "/tmp/r2.txt", ""}));
  ASSERT_EQ(host.text_files().size(), 2u);
  EXPECT_EQ(host.text_files()[1].path, "/tmp/r2.txt");
  EXPECT_EQ(host.text_files()[0].editor, "gedit --wait");
  host.Clear();
  EXPECT_TRUE(host.text_files().empty());

  // A host that cannot ask cancels and shows nothing.
  EXPECT_EQ(host.UiHost::AskExportSettings(pe, &re), IDCANCEL);
  EXPECT_EQ(host.UiHost::AskImportSettings(platform::SettingsImportRequest{}, &ri), IDCANCEL);
  EXPECT_EQ(host.UiHost::AskOpenFiles(platform::OpenFilesRequest{}, &ficheros), IDCANCEL);
  EXPECT_FALSE(host.UiHost::ShowTextFile(platform::TextFileRequest{}));
}

}  // namespace

namespace {

// A secret read on a terminal as a shell runs the reader: a pseudo-terminal
// whose session a "shell" process leads, and the reader in a process group
// of its own in the terminal's foreground (so that the stopping signals
// stop it, as they do not in an orphaned group). The test plays the user at
// the terminal's other end and the shell's part with its settings.
class PromptOnTerminal {
 public:
  // What the reader does before it reads (a handler of its own, ...).
  explicit PromptOnTerminal(void (*before_read)(int terminal) = nullptr) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string name = ::ptsname(master_);
    slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0 || ::tcgetattr(slave_, &shell_modes_) != 0) return;
    int pid_pipe[2];
    int result_pipe[2];
    if (::pipe2(pid_pipe, O_CLOEXEC) != 0 || ::pipe2(result_pipe, O_CLOEXEC) != 0) return;
    shell_ = ::fork();
    if (shell_ == 0) {
      ::setsid();
      const int tty = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
      if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(90);
      int go[2];
      if (::pipe(go) != 0) ::_exit(91);
      const pid_t reader = ::fork();
      if (reader == 0) {
        ::setpgid(0, 0);
        char c = 0;
        if (::read(go[0], &c, 1) != 1) ::_exit(92);
        if (before_read != nullptr) before_read(tty);
        platform::SecretText secret;
        const bool read = platform::ReadSecretLine(tty, "Password: ", &secret);
        std::string answer = read ? "1" : "0";
        answer.append(secret.view());
        if (::write(result_pipe[1], answer.data(), answer.size()) < 0) ::_exit(93);
        ::_exit(0);
      }
      ::setpgid(reader, reader);
      ::tcsetpgrp(tty, reader);
      if (::write(go[1], "x", 1) != 1 || ::write(pid_pipe[1], &reader, sizeof reader) != sizeof reader) {
        ::_exit(94);
      }
      int status = 0;
      while (::waitpid(reader, &status, 0) < 0) {
        if (errno != EINTR) ::_exit(95);
      }
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }
    ::close(pid_pipe[1]);
    ::close(result_pipe[1]);
    result_ = result_pipe[0];
    if (shell_ < 0 || ::read(pid_pipe[0], &reader_, sizeof reader_) != sizeof reader_) reader_ = -1;
    ::close(pid_pipe[0]);
  }
  ~PromptOnTerminal() {
    if (reader_ > 0 && !ended_) ::kill(reader_, SIGKILL);
    if (shell_ > 0 && !ended_) {
      ::kill(shell_, SIGKILL);
      ::waitpid(shell_, nullptr, 0);
    }
    for (int fd : {master_, slave_, result_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  PromptOnTerminal(const PromptOnTerminal&) = delete;
  PromptOnTerminal& operator=(const PromptOnTerminal&) = delete;

  bool started() const { return reader_ > 0; }
  pid_t reader() const { return reader_; }
  const termios& shell_modes() const { return shell_modes_; }
  int slave() const { return slave_; }

  // Waits, generously, for the condition; what the terminal shows is read
  // meanwhile.
  bool Until(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      ReadScreen();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  bool EchoOn() const {
    termios t {};
    return ::tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO) != 0;
  }
  // The reader's state as the system shows it: 'T' stopped.
  char State() const {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(reader_));
    FILE* f = std::fopen(path, "re");
    if (f == nullptr) return '?';
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    return end != nullptr && end[1] == ' ' ? end[2] : '?';
  }
  // The times the prompt was shown.
  int Prompts() const {
    const std::string prompt = "Password: ";
    int n = 0;
    for (std::size_t at = screen_.find(prompt); at != std::string::npos; at = screen_.find(prompt, at + 1)) ++n;
    return n;
  }
  const std::string& screen() const { return screen_; }
  bool Type(const std::string& text) {
    return ::write(master_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Waits for the reader's end: its exit code, or 100 and the signal that
  // ended it; what it answered ("1" and the secret, or "0").
  int End(std::string* answer) {
    int status = 0;
    if (!Until([&] { return ::waitpid(shell_, &status, WNOHANG) == shell_; })) return -1;
    ended_ = true;
    ReadScreen();
    char bytes[512];
    const ssize_t n = ::read(result_, bytes, sizeof bytes);
    answer->assign(bytes, n > 0 ? static_cast<std::size_t>(n) : 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void ReadScreen() {
    char bytes[512];
    for (;;) {
      pollfd p {master_, POLLIN, 0};
      if (::poll(&p, 1, 0) != 1 || (p.revents & POLLIN) == 0) return;
      const ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) return;
      screen_.append(bytes, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int result_ = -1;
  pid_t shell_ = -1;
  pid_t reader_ = -1;
  bool ended_ = false;
  termios shell_modes_ {};
  std::string screen_;
};

// The password typed now is read whole, never shown, and the echo is back
// once the reader ended.
void ExpectTheSecretReadUnseen(PromptOnTerminal& t) {
  ASSERT_TRUE(t.Type("s3cr3t\n"));
  std::string answer;
  EXPECT_EQ(t.End(&answer), 0);
  EXPECT_EQ(answer, "1s3cr3t");
  EXPECT_EQ(t.screen().find("s3cr3t"), std::string::npos) << t.screen();
  EXPECT_TRUE(t.EchoOn());
}

// Ctrl-Z at the prompt: stopped, the terminal has its echo for the shell and
// the user; brought back to the foreground, the echo is off again before
// anything is typed, and the prompt is shown anew.
TEST(ReadSecretLine, AStopAtThePromptGivesTheEchoBackUntilTheReaderContinues) {
  PromptOnTerminal t;
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.Until([&] { return t.Prompts() == 1 && !t.EchoOn(); })) << t.screen();

  ASSERT_EQ(::kill(t.reader(), SIGTSTP), 0);
  ASSERT_TRUE(t.Until([&] { return t.State() == 'T'; })) << "the reader did not stop";
  EXPECT_TRUE(t.EchoOn()) << "stopped with the echo off";
  // The shell sets the terminal as it keeps it, then "fg".
  ASSERT_EQ(::tcsetattr(t.slave(), TCSANOW, &t.shell_modes()), 0);
  ASSERT_EQ(::kill(t.reader(), SIGCONT), 0);
  ASSERT_TRUE(t.Until([&] { return t.State() != 'T' && !t.EchoOn() && t.Prompts() == 2; }))
      << "continued with the echo on: " << t.screen();

  ExpectTheSecretReadUnseen(t);
}

// Any signal that ends the program at the prompt ends it as the signal
// does, with the terminal's echo given back first.
TEST(ReadSecretLine, ASignalThatEndsTheReaderGivesTheEchoBack) {
  for (const int signal : {SIGUSR1, SIGALRM, SIGTERM, SIGPIPE, SIGVTALRM, SIGRTMIN + 2}) {
    SCOPED_TRACE(::strsignal(signal));
    PromptOnTerminal t;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.Until([&] { return t.Prompts() == 1 && !t.EchoOn(); })) << t.screen();
    ASSERT_EQ(::kill(t.reader(), signal), 0);
    std::string answer;
    EXPECT_EQ(t.End(&answer), 100 + signal);
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(t.EchoOn());
  }
}

volatile sig_atomic_t interrupt_terminal = -1;

void CountInterrupt(int) {
  [[maybe_unused]] const ssize_t shown = ::write(interrupt_terminal, "<int>", 5);
}

// An interrupt the program handles itself (its handler returns): the
// handler runs, and the reader reads on with the echo off.
TEST(ReadSecretLine, AHandlerOfTheProgramRunsAndTheReaderGoesOnWithoutEcho) {
  PromptOnTerminal t([](int terminal) {
    interrupt_terminal = terminal;
    struct sigaction action {};
    action.sa_handler = CountInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
  });
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.Until([&] { return t.Prompts() == 1 && !t.EchoOn(); })) << t.screen();
  ASSERT_EQ(::kill(t.reader(), SIGINT), 0);
  ASSERT_TRUE(t.Until([&] { return t.screen().find("<int>") != std::string::npos; })) << t.screen();
  ASSERT_TRUE(t.Until([&] { return !t.EchoOn(); }));
  ExpectTheSecretReadUnseen(t);
}

}  // namespace
