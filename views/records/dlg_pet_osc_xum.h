#pragma once
// The channel choice before an XUM-kind oscillography record is collected
// (dialog 381, "Canales a Recoger"): which bars and positions to collect,
// with the record's fixed data and, for the current choice, the analog
// channels, the transfer size and, on serial and modem lines, the time it
// will take. The arithmetic is in plain functions, checked without a window.

#include <QDialog>

#include <cstdint>
#include <string>

#include "core/info_ms.h"
#include "model/oscilos.h"

struct LOGICAL_DEVICE;
struct DatosCom;
class QListWidget;

// Controls of the dialog.
constexpr int IDD_PET_OSC_XUM = 381;
constexpr int ID_LISTA_BARRAS_OSC = 1013;
constexpr int ID_LISTA_POSICIONES_OSC = 1012;
constexpr int ID_INICIO_OSC = 1162;
constexpr int ID_ACTIVACION_OSC = 1172;
constexpr int ID_DURACION_OSC = 1173;
constexpr int ID_MUESTRAS_OSC = 1166;
constexpr int ID_DIGITALES_OSC = 1170;
constexpr int ID_ANALOGICOS_OSC = 1168;
constexpr int ID_TAMANO_OSC = 1158;
constexpr int ID_TIEMPO_OSC = 1160;

// What a choice of bars and positions costs.
struct ESTIMACION_OSC {
  int32_t analogicos = 0;
  int32_t digitales = 0;
  int64_t bytes = 0;
  // Seconds the transfer takes on a serial or modem line; -1 when no time is
  // computed (network lines, a line without speed).
  int64_t segundos = -1;
  bool modem = false;
};

// The channels and size of the positions and bars set among the first
// num_posiciones and num_barras bits, for a record of `muestras` samples;
// the time from the line's kind and speed (null: no line).
ESTIMACION_OSC CalculaEstimacionOsc(const SEL_CANALES_OSC& sel, int32_t num_posiciones, int32_t num_barras,
                                    const MODELO_OSC& modelo, int32_t muestras, const DatosCom* com);
// The record's length: muestras x 1000 / (f x 48) milliseconds, f being 60 for
// frequency code 1 and 50 otherwise (another code is reported).
int64_t DuracionOscMs(int32_t muestras, int32_t codigo_frecuencia);
// "1.880 s".
std::string TextoDuracionOsc(int64_t ms);
// "00:06:08", with " + modem" on a modem line; "***" when no time is
// computed.
std::string TextoTiempoEstimadoOsc(const ESTIMACION_OSC& e);

class CDlgPetOscXUM : public QDialog {
 public:
  // sel was cleared by the caller; it is filled as the choice changes and
  // read after "Pedir".
  CDlgPetOscXUM(QWidget* padre, LOGICAL_DEVICE* p_LD, SEL_CANALES_OSC* sel, const INFO_OSC& osc,
                const MODELO_OSC& modelo, int32_t muestras);

  // Writes the ticks into the selection and the texts of the choice.
  void ActualizaEstimacion();
  void accept() override;

  QListWidget* barras() const { return barras_; }
  QListWidget* posiciones() const { return posiciones_; }

 private:
  void LlenaLista(QListWidget* lista, int32_t n, const char* formato_grupo, const char* formato_ajuste);
  void Marcas(QListWidget* lista, int32_t n, uint8_t* bits, int32_t n_bits);

  LOGICAL_DEVICE* p_LD_;
  SEL_CANALES_OSC* sel_;
  INFO_OSC osc_;
  MODELO_OSC modelo_;
  int32_t muestras_;
  int32_t num_barras_;
  int32_t num_posiciones_;
  QListWidget* barras_ = nullptr;
  QListWidget* posiciones_ = nullptr;
};
