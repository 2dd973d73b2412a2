#pragma once
// The way the program tells the user things: message boxes and the
// communications-failure dialog. The GUI answers them with real dialogs; batch
// mode and tests use RecordingUiHost, which never blocks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_bus.h"

// Message-box styles and answers, with the numeric values the callers use.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
constexpr unsigned MB_ICONERROR = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONWARNING = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr unsigned MB_DEFBUTTON3 = 0x0200;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr unsigned MB_TYPEMASK = 0x000F;
constexpr unsigned MB_ICONMASK = 0x00F0;
constexpr unsigned MB_DEFMASK = 0x0F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

struct MessageBoxRequest {
  WindowHandle owner = kNoWindow;
  std::string text;
  std::string caption;
  unsigned style = MB_OK;
};

struct FailureDialogRequest {
  WindowHandle owner = kNoWindow;
  std::string message;
  std::string details;
};

// A text the user typed that must not linger: a fixed buffer, wiped when it
// is cleared or goes away, never copied; it always ends in a NUL.
class SecretText {
 public:
  static constexpr std::size_t kCapacity = 256;

  SecretText() = default;
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // Keeps at most kCapacity bytes; longer() tells that more were given.
  void Assign(std::string_view text);
  void Clear();
  std::string_view view() const { return std::string_view(bytes_, size_); }
  const char* c_str() const { return bytes_; }
  bool longer() const { return longer_; }

 private:
  char bytes_[kCapacity + 1] = {};
  std::size_t size_ = 0;
  bool longer_ = false;
};

// One line read from the descriptor (standard input) into the secret, its
// line end left out: the password a batch run is given with "-PWS -". On a
// terminal the prompt is shown on it and what is typed is not echoed: the
// terminal's settings come back after the line, before the program stops
// at the prompt (Ctrl-Z), and before any signal met there ends it; once
// continued, the echo goes again and the prompt is shown anew. At most 4,096
// bytes are read; the secret keeps what fits (longer() tells). False when the
// input ended or failed before any byte.
bool ReadSecretLine(int fd, std::string_view prompt, SecretText* secret);

// A modal prompt for a device's password, or for a user and a password.
struct PasswordPromptRequest {
  WindowHandle owner = kNoWindow;
  std::string title;
  bool ask_user = false;
  std::string user_label;      // the text above the user field
  std::string password_label;  // the text above the password field
};

struct PasswordPromptAnswer {
  SecretText user;
  SecretText password;
};

// A modal "save as" dialog for one file.
struct SaveFileRequest {
  WindowHandle owner = kNoWindow;
  std::string filter;          // as the Windows dialogs write it: "(*.cfp)|*.cfp||"
  std::string default_name;    // the name offered
  std::string initial_folder;
  bool prompt_overwrite = true;  // ask before replacing an existing file
};

// A one-line text the user types (128 bytes at most, with its end).
struct TextPromptRequest {
  WindowHandle owner = kNoWindow;
  std::string title;
  // A line above the edit; with it the text is asked in the prompt box.
  std::string prompt;
};

// The default-values dialog of the settings views: which tables and which
// settings take their default values.
struct DefaultValuesRequest {
  WindowHandle owner = kNoWindow;
  int table_count = 0;    // the device's tables, offered after the entry for settings without tables
  int current_table = 0;  // the table the views show
  int mode = 0;
  int active_table = -1;  // the device's active table, -1 unknown (the settings request ticks it)
};

// Which settings the default-values and copy-tables dialogs act on.
constexpr int kSettingsSelected = 1;  // the selected settings of the right-hand panel
constexpr int kSettingsOfPanel = 2;   // every setting of the right-hand panel
constexpr int kSettingsAll = 3;       // every setting of the device

struct DefaultValuesAnswer {
  // Bit 0 the settings without tables, bit k table k - 1 (k up to 32).
  uint64_t table_mask = 0;
  int choice = 0;  // kSettingsSelected, kSettingsOfPanel or kSettingsAll
  bool only_differences = false;
};

// The copy-tables dialog of the settings views: which settings of which
// table are copied to which other table.
// The dialog copies itself, one destination after another, through
// copy_table, and stays open while nothing was copied.
struct CopyTablesRequest {
  WindowHandle owner = kNoWindow;
  int table_count = 0;
  int current_table = 0;
  // False when the caller handed no selection (a form view): only every
  // setting of the device can be chosen.
  bool has_selection = false;
  // Copies table source into table destination for the scope; true when
  // something was copied.
  std::function<bool(int scope, int source, int destination)> copy_table;
};

struct CopyTablesAnswer {
  int scope = 0;  // kSettingsSelected, kSettingsOfPanel or kSettingsAll
  int source_table = 0;
  // The (first) destination the user chose.
  int destination_table = 0;
  // The destinations something was copied into: bit i table i.
  uint64_t copied_tables = 0;
};

// The list of settings a read asked for and did not get: one row each.
struct MissingSettingRow {
  std::string acronym;
  std::string remote_description;
  int table = 0;
  std::string group_path;
};
struct MissingSettingsRequest {
  WindowHandle owner = kNoWindow;
  std::vector<MissingSettingRow> rows;
};

// The settings whose values are not valid, listed before a send: one row
// each, under an explanatory text. The send goes on however it is closed.
struct InvalidSettingRow {
  std::string group_path;
  int table = 0;
  std::string acronym;
};
struct InvalidSettingsRequest {
  WindowHandle owner = kNoWindow;
  std::string text;
  std::vector<InvalidSettingRow> rows;
};

// The devices of a session that hold records not yet saved, with the
// counts of unsaved events, historical records and faults, and the question
// of the operation that would lose them.
struct UnsavedRecordsDevice {
  std::string name;
  int events = 0;
  int historicals = 0;
  int faults = 0;
};
struct UnsavedRecordsRequest {
  WindowHandle owner = kNoWindow;
  std::string session_name;
  std::string message;
  std::vector<UnsavedRecordsDevice> devices;
};

// The settings export dialog: a file to save with the settings to write
// (scope and tables) and the options of the XML form.
struct SettingsExportRequest {
  WindowHandle owner = kNoWindow;
  std::string filter;          // "XML|*.xml|PR3|*.pr3||": a name and its pattern, pair after pair
  std::string default_name;    // the name offered
  std::string initial_folder;
  int table_count = 0;
  int current_table = -1;      // the entry selected at start; -1 the settings without tables
  int preselect = 0;           // 1 starts on the selection with the current table ticked alone
  bool fileset_allowed = false;
  // The companion tool waits for these settings: the XML filter saves for it.
  bool for_companion_tool = false;
  bool first_filter_chosen = false;  // the first filter starts chosen
};

struct SettingsExportAnswer {
  std::string path;      // with the chosen filter's extension
  int filter_index = 0;  // 1-based
  // Bit 0 the settings without tables, bit k table k.
  uint64_t table_mask = 0;
  int choice = 0;  // kSettingsSelected, kSettingsOfPanel or kSettingsAll
  bool overwrite = false;
  bool extra_info = false;
  bool fileset = false;
};

// The settings import dialog: an existing file and the settings to read.
struct SettingsImportRequest {
  WindowHandle owner = kNoWindow;
  std::string filter;
  std::string initial_folder;
  int table_count = 0;
  int current_table = -1;
  int preselect = 0;
};

struct SettingsImportAnswer {
  std::string path;
  int filter_index = 0;
  uint64_t table_mask = 0;
  int choice = 0;
};

// The text listing's widths: of the settings' text column and of each value
// column, and whether enumerations are written as their option texts.
struct TextListingRequest {
  WindowHandle owner = kNoWindow;
  int text_width = 0;
  int table_width = 0;
  bool enums_as_text = false;
  int columns = 0;  // the value columns the listing writes
};

struct TextListingAnswer {
  int text_width = 0;
  int table_width = 0;
  bool enums_as_text = false;
};

// The records export dialog of the record lists: a file to write, which
// records (the list's selection or all) and whether a new document replaces
// the file or the records join the document it holds.
constexpr int kRecordsSelected = 1;  // the rows selected in the list
constexpr int kRecordsAll = 2;       // every row of the list

struct RecordsExportRequest {
  WindowHandle owner = kNoWindow;
  std::string filter;          // "XML|*.xml|XLS|*.xls|SQL|*.sql||"
  std::string default_name;    // the name offered, without extension
  std::string initial_folder;
  int preselect = 0;           // 1 starts on the selection, else on every record
};

struct RecordsExportAnswer {
  std::string path;      // with the chosen filter's extension
  int filter_index = 0;  // 1-based
  int choice = 0;        // kRecordsSelected or kRecordsAll
  bool overwrite = false;
};

// A dialog that opens one or more existing files.
struct OpenFilesRequest {
  WindowHandle owner = kNoWindow;
  std::string title;
  std::string filter;
  std::string default_extension;
  std::string file_name;
  std::string initial_folder;
  // Lists only the files the user may run (a program to start), whatever
  // their names.
  bool executables = false;
};

// One chosen file: its folder and its name.
struct ChosenFile {
  std::string folder;
  std::string name;
  bool operator==(const ChosenFile&) const = default;
};

// A text file shown in the user's text editor; the caller waits until the
// editor is closed.
struct TextFileRequest {
  WindowHandle owner = kNoWindow;
  // The editor's program and its first arguments, separated by blanks; the
  // file's path is the last argument.
  std::string editor;
  std::string path;
  // The program's own viewer's title; empty: the file's name.
  std::string title;
};

// The printer set-up dialog of a print job.
struct PrinterSetupRequest {
  WindowHandle owner = kNoWindow;
};

// The printer chosen: a print queue by name, or, with output_file set, a
// PDF file. Sizes of 0 leave the printer's own page.
struct PrinterSetupAnswer {
  std::string printer_name;
  std::string output_file;
  int copies = 1;
  bool landscape = false;
  double page_width_mm = 0;
  double page_height_mm = 0;
};

class UiHost {
 public:
  virtual ~UiHost() = default;
  // Returns the button chosen (IDOK, IDYES, ...).
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual void ShowFailureDialog(const FailureDialogRequest& request) = 0;
  // IDOK with the typed texts in answer, or IDCANCEL. A host that cannot
  // ask answers IDCANCEL.
  virtual int AskPassword(const PasswordPromptRequest& request, PasswordPromptAnswer* answer);
  // IDOK with the chosen path (whose folder exists), or IDCANCEL. A host
  // that cannot ask answers IDCANCEL.
  virtual int AskSaveFile(const SaveFileRequest& request, std::string* path);
  // IDOK with the typed text, or IDCANCEL. A host that cannot ask answers
  // IDCANCEL.
  virtual int AskText(const TextPromptRequest& request, std::string* text);
  // IDOK with the user's choices in answer, or IDCANCEL. A host that cannot
  // ask answers IDCANCEL.
  virtual int AskDefaultValues(const DefaultValuesRequest& request, DefaultValuesAnswer* answer);
  // IDOK once something was copied through request.copy_table, or IDCANCEL.
  virtual int AskCopyTables(const CopyTablesRequest& request, CopyTablesAnswer* answer);
  // Modal list of the settings that did not arrive. A host that cannot show
  // it does nothing.
  virtual void ShowMissingSettings(const MissingSettingsRequest& request);
  // Modal list of the settings with invalid values. A host that cannot show
  // it does nothing.
  virtual void ShowInvalidSettings(const InvalidSettingsRequest& request);
  // IDOK to go on and lose the unsaved records, or IDCANCEL. A host that
  // cannot ask answers IDCANCEL.
  virtual int AskUnsavedRecords(const UnsavedRecordsRequest& request);
  // IDOK with the path and the choices in answer, or IDCANCEL. A host that
  // cannot ask answers IDCANCEL.
  virtual int AskExportSettings(const SettingsExportRequest& request, SettingsExportAnswer* answer);
  virtual int AskImportSettings(const SettingsImportRequest& request, SettingsImportAnswer* answer);
  // IDOK with the widths chosen, or IDCANCEL. A host that cannot ask answers
  // IDCANCEL.
  virtual int AskTextListing(const TextListingRequest& request, TextListingAnswer* answer);
  virtual int AskExportRecords(const RecordsExportRequest& request, RecordsExportAnswer* answer);
  // IDOK with at least one file, or IDCANCEL. A host that cannot ask answers
  // IDCANCEL.
  virtual int AskOpenFiles(const OpenFilesRequest& request, std::vector<ChosenFile>* files);
  // Runs the editor on the file and returns once it is closed; false when it
  // could not start. A host that cannot show it answers false.
  virtual bool ShowTextFile(const TextFileRequest& request);
  // IDOK with the printer in answer, or IDCANCEL. A host that cannot ask
  // answers IDCANCEL.
  virtual int AskPrinterSetup(const PrinterSetupRequest& request, PrinterSetupAnswer* answer);
  // The short warning sound of a command that has nothing to act on. A host
  // that cannot sound stays silent.
  virtual void Beep();
  // The pointer shown over the program's windows while a long operation
  // runs (a cursor resource number), until it is popped; pushes nest. A host
  // without a pointer ignores both.
  virtual void PushCursor(int resource);
  virtual void PopCursor();
};

// Cursor resources.
constexpr int kCursorEspera = 0;        // the system's wait pointer
constexpr int kCursorEnvioAjustes = 296;  // a settings send

// Shows a cursor for the life of the object, on the host in use when made.
class ScopedCursor {
 public:
  explicit ScopedCursor(int resource);
  ~ScopedCursor();
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;

 private:
  UiHost* host_;
};

// The buttons a style offers, in the order they appear.
std::vector<int> ButtonsOf(unsigned style);
// The button that is the default for a style (MB_DEFBUTTONn, else the first).
int DefaultButtonOf(unsigned style);

// Records every request and answers from a script; when the script is empty
// it answers the style's default button, and cancels a password prompt.
// Thread-safe.
class RecordingUiHost : public UiHost {
 public:
  ~RecordingUiHost() override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void ShowFailureDialog(const FailureDialogRequest& request) override;
  int AskPassword(const PasswordPromptRequest& request, PasswordPromptAnswer* answer) override;
  int AskSaveFile(const SaveFileRequest& request, std::string* path) override;
  int AskText(const TextPromptRequest& request, std::string* text) override;
  int AskDefaultValues(const DefaultValuesRequest& request, DefaultValuesAnswer* answer) override;
  int AskCopyTables(const CopyTablesRequest& request, CopyTablesAnswer* answer) override;
  void ShowMissingSettings(const MissingSettingsRequest& request) override;
  void ShowInvalidSettings(const InvalidSettingsRequest& request) override;
  int AskUnsavedRecords(const UnsavedRecordsRequest& request) override;
  int AskExportSettings(const SettingsExportRequest& request, SettingsExportAnswer* answer) override;
  int AskImportSettings(const SettingsImportRequest& request, SettingsImportAnswer* answer) override;
  int AskTextListing(const TextListingRequest& request, TextListingAnswer* answer) override;
  int AskExportRecords(const RecordsExportRequest& request, RecordsExportAnswer* answer) override;
  int AskOpenFiles(const OpenFilesRequest& request, std::vector<ChosenFile>* files) override;
  // Records the file and answers that the editor ran and was closed, unless
  // a failure was scripted.
  bool ShowTextFile(const TextFileRequest& request) override;
  int AskPrinterSetup(const PrinterSetupRequest& request, PrinterSetupAnswer* answer) override;
  void Beep() override;
  void PushCursor(int resource) override;
  void PopCursor() override;

  // The next boxes answer these buttons, in order. An answer the box does not
  // offer is replaced by the box's default button.
  void QueueAnswer(int button);
  // The next password prompts are answered with these texts (the user is
  // ignored when the prompt asks none), or cancelled. The scripted texts are
  // wiped once used.
  void QueuePasswordAnswer(std::string_view user, std::string_view password);
  void QueuePasswordCancel();
  // The next save-file dialogs choose these paths; without one they are
  // cancelled.
  void QueueSaveFileAnswer(std::string path);
  // The next text prompts are answered with these texts; without one they
  // are cancelled.
  void QueueTextAnswer(std::string text);
  // The next default-values and copy-tables dialogs give these answers, or
  // are cancelled; without a scripted one they are cancelled.
  void QueueDefaultValuesAnswer(const DefaultValuesAnswer& answer);
  void QueueDefaultValuesCancel();
  // A scripted copy-tables answer presses OK once: its destination is
  // copied through the request's copy_table (IDOK, copied_tables filled in)
  // or, when nothing was copied, the dialog is cancelled.
  void QueueCopyTablesAnswer(const CopyTablesAnswer& answer);
  void QueueCopyTablesCancel();
  // The next unsaved-records questions answer these buttons; without one
  // they are cancelled.
  void QueueUnsavedRecordsAnswer(int button);
  // The next settings export and import dialogs and open-files dialogs give
  // these answers, or are cancelled; without a scripted one they are
  // cancelled.
  void QueueExportSettingsAnswer(const SettingsExportAnswer& answer);
  void QueueExportSettingsCancel();
  void QueueImportSettingsAnswer(const SettingsImportAnswer& answer);
  void QueueImportSettingsCancel();
  // The next text listing dialogs give these answers, or are cancelled;
  // without a scripted one they are cancelled.
  void QueueTextListingAnswer(const TextListingAnswer& answer);
  void QueueTextListingCancel();
  void QueueExportRecordsAnswer(const RecordsExportAnswer& answer);
  void QueueExportRecordsCancel();
  void QueueOpenFilesAnswer(std::vector<ChosenFile> files);
  // The next text files' editors do not start.
  void QueueTextFileFailure();
  // The next printer set-up dialogs choose these printers, or are cancelled;
  // without a scripted one they are cancelled.
  void QueuePrinterSetupAnswer(const PrinterSetupAnswer& answer);
  void QueuePrinterSetupCancel();

  std::vector<MessageBoxRequest> boxes() const;
  std::vector<FailureDialogRequest> failure_dialogs() const;
  std::vector<PasswordPromptRequest> password_prompts() const;
  std::vector<SaveFileRequest> save_file_requests() const;
  std::vector<TextPromptRequest> text_requests() const;
  std::vector<DefaultValuesRequest> default_values_requests() const;
  std::vector<CopyTablesRequest> copy_tables_requests() const;
  std::vector<MissingSettingsRequest> missing_settings() const;
  std::vector<InvalidSettingsRequest> invalid_settings() const;
  std::vector<UnsavedRecordsRequest> unsaved_records_requests() const;
  std::vector<SettingsExportRequest> export_settings_requests() const;
  std::vector<SettingsImportRequest> import_settings_requests() const;
  std::vector<TextListingRequest> text_listing_requests() const;
  std::vector<RecordsExportRequest> export_records_requests() const;
  std::vector<OpenFilesRequest> open_files_requests() const;
  std::vector<TextFileRequest> text_files() const;
  std::vector<PrinterSetupRequest> printer_setup_requests() const;
  std::vector<int> answers() const;
  int beeps() const;
  // Every cursor pushed, in order, and how many are still pushed.
  std::vector<int> cursors_pushed() const;
  int cursor_depth() const;
  void Clear();

 private:
  struct ScriptedPassword {
    bool cancel = false;
    std::string user;
    std::string password;
  };
  static void Wipe(ScriptedPassword* scripted);

  mutable std::mutex mutex_;
  std::vector<MessageBoxRequest> boxes_;
  std::vector<FailureDialogRequest> failure_dialogs_;
  std::vector<PasswordPromptRequest> password_prompts_;
  std::vector<int> answers_;
  std::deque<int> script_;
  std::deque<ScriptedPassword> password_script_;
  std::vector<SaveFileRequest> save_file_requests_;
  std::deque<std::string> save_file_script_;
  std::vector<TextPromptRequest> text_requests_;
  std::deque<std::string> text_script_;
  std::vector<DefaultValuesRequest> default_values_requests_;
  std::deque<std::optional<DefaultValuesAnswer>> default_values_script_;
  std::vector<CopyTablesRequest> copy_tables_requests_;
  std::deque<std::optional<CopyTablesAnswer>> copy_tables_script_;
  std::vector<MissingSettingsRequest> missing_settings_;
  std::vector<InvalidSettingsRequest> invalid_settings_;
  std::vector<UnsavedRecordsRequest> unsaved_records_requests_;
  std::deque<int> unsaved_records_script_;
  std::vector<SettingsExportRequest> export_settings_requests_;
  std::deque<std::optional<SettingsExportAnswer>> export_settings_script_;
  std::vector<SettingsImportRequest> import_settings_requests_;
  std::deque<std::optional<SettingsImportAnswer>> import_settings_script_;
  std::vector<TextListingRequest> text_listing_requests_;
  std::deque<std::optional<TextListingAnswer>> text_listing_script_;
  std::vector<RecordsExportRequest> export_records_requests_;
  std::deque<std::optional<RecordsExportAnswer>> export_records_script_;
  std::vector<OpenFilesRequest> open_files_requests_;
  std::deque<std::optional<std::vector<ChosenFile>>> open_files_script_;
  std::vector<TextFileRequest> text_files_;
  int text_file_failures_ = 0;
  std::vector<PrinterSetupRequest> printer_setup_requests_;
  std::deque<std::optional<PrinterSetupAnswer>> printer_setup_script_;
  int beeps_ = 0;
  std::vector<int> cursors_pushed_;
  int cursor_depth_ = 0;
};

// The host in use. Until one is set, a process-wide RecordingUiHost answers.
UiHost& CurrentUiHost();
// Installs a host (not owned); null puts the default recording host back.
// Returns the previous host.
UiHost* SetUiHost(UiHost* host);
RecordingUiHost& DefaultRecordingUiHost();

}  // namespace platform
