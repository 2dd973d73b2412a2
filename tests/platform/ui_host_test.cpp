#include <gtest/gtest.h>

#include "platform/ui_host.h"

#include <string>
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
