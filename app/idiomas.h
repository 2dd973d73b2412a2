#pragma once
// The language dialog, where the user chooses the language among those of
// the language index, and the control of the external language manager,
// which edits and validates the language files while the program shows its
// progress in the status line.

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_watch.h"

class QLabel;
class QListWidget;

// Results of the language manager's runs, as Windows numbers them.
constexpr int32_t STG_E_INUSE = static_cast<int32_t>(0x80030100u);
constexpr int32_t RPC_E_TIMEOUT = static_cast<int32_t>(0x8001011Fu);
// The wait limit of a hidden run.
constexpr int kLimiteEsperaIdiomas = 300000;

class lmCallCtrl {
 public:
  explicit lmCallCtrl(const char* path_gestor);
  virtual ~lmCallCtrl();
  lmCallCtrl(const lmCallCtrl&) = delete;
  lmCallCtrl& operator=(const lmCallCtrl&) = delete;

  // Visible run: waits first for an active hidden run; 0, or the error of
  // the start or of that wait.
  int32_t Ejecuta(const std::vector<std::string>& parametros, bool espera);
  // Hidden run, waited for with "Validando idioma" when asked.
  int32_t EjecutaValidando(const std::vector<std::string>& parametros, bool espera);
  // Hidden run watched by the main window's timer; STG_E_INUSE while another
  // hidden run is active.
  int32_t EjecutaOculto(const std::vector<std::string>& parametros, bool espera);
  int32_t EsperaConProgreso(int intervalo_ms, int limite_ms, bool validando);
  // False while the hidden run goes on; true when it ended, the wait failed
  // (*error) or there is none.
  bool EsperaProceso(int milisegundos, int32_t* error);
  // The main window's 1-second tick.
  int32_t SondeaProceso();
  void AvisoDesarrollador();

  bool HayEjecucionOculta() const { return proceso_.IsWatching(); }
  int Sondeos() const { return sondeos_; }
  bool GetMarca() const { return marca_; }
  void PonMarca() { marca_ = true; }
  void QuitaMarca() { marca_ = false; }

 private:
  int32_t Arranca(const std::vector<std::string>& parametros, bool oculto);

  std::string path_;
  platform::ProcessWatch proceso_;
  int sondeos_ = -1;
  bool marca_ = false;
};

// Qt's own texts (the standard buttons of message boxes, the parts of the
// file and print dialogs) in the program's language (an id of the language
// index), from Qt's translation files in the folder (the system's, package
// qt6-translations-l10n). Replaces those of the language before. False when
// none were loaded: English, a language Qt has no file for, or no files;
// Qt's texts then stay in English.
QString CarpetaTraduccionesQt();
bool CargaTraduccionesQt(int id_idioma, const QString& carpeta = CarpetaTraduccionesQt());

// The program's language manager control; null until the start-up makes it.
lmCallCtrl* ObtenLmCallCtrl();
void FijaLmCallCtrl(lmCallCtrl* control);

// Dialog 107: the languages of the index, the current one in blue; "Actual"
// takes the selected row. Ejecuta gives the chosen id, or -1 on cancel.
class CDlgIdiomas : public QDialog {
 public:
  CDlgIdiomas(QWidget* padre, bool* utilizable);
  int Ejecuta();
  void OnActual();
  void OnEditar();
  void OnOK();
  void OnCancel();
  int Elegido() const { return elegido_; }
  int Resultado() const { return resultado_; }
  QListWidget* Lista() const { return lista_; }

 private:
  QListWidget* lista_ = nullptr;
  QLabel* actual_ = nullptr;
  int elegido_ = -1;
  int resultado_ = -1;
};
