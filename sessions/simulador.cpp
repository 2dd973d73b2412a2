/*
 * Answers the oscillography, curve, send and order requests of a simulated session without a
 * device. Oscillography comes from a sample pair on disk, written there when missing; a curve
 * request asks the user and leaves its result in the device as curva_actual and, once there is a
 * file behind it, curva_nueva. The curve send copies curva_nueva back over curva_actual, so
 * hay_crv_nuevo has to be set before it. Signal writes just move entries from one state to the
 * next.
 */
#include "sessions/simulador.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "platform/ui_host.h"
#include "model/tipos.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/curvas_usuario.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

namespace fs = std::filesystem;

namespace {

// A small COMTRADE 1999 ASCII record: two analog channels, one digital,
// 1 kHz, eight samples (number, time stamp in microseconds, IA, VA, the
// trip), the trigger at the fifth, where the trip rises.
constexpr const char* kCfgComtrade =
    "EJ_KESTA,1,1999\r\n"
    "3,2A,1D\r\n"
    "1,IA,A,,A,0.01,0,0,-32767,32767,1,1,P\r\n"
    "2,VA,A,,V,0.1,0,0,-32767,32767,1,1,P\r\n"
    "1,DISPARO,,,0\r\n"
    "50\r\n"
    "1\r\n"
    "1000,8\r\n"
    "17/05/2003,15:25:00.000000\r\n"
    "17/05/2003,15:25:00.004000\r\n"
    "ASCII\r\n"
    "1\r\n";
// The values are raw counts, scaled by the multipliers in the configuration text: sample 4 is 2000
// * 0.01 = 20 A and 12700 * 0.1 = 1270 V. Adding or removing a line here also means changing the 8
// in "1000,8".
constexpr const char* kDatComtrade =
    "1,0,0,0,0\r\n"
    "2,1000,1000,6350,0\r\n"
    "3,2000,1732,10998,0\r\n"
    "4,3000,2000,12700,0\r\n"
    "5,4000,1732,10998,1\r\n"
    "6,5000,1000,6350,1\r\n"
    "7,6000,0,0,1\r\n"
    "8,7000,-1000,-6350,1\r\n";

// A sample file holds no more than a device's record file may.
constexpr std::size_t kMaxFicheroSimulado = 4194300;

// The whole file, or false (reported) when it cannot be opened or is larger
// than a device's record file.
bool LeeEntero(const fs::path& path, std::vector<uint8_t>* datos) {
  std::string bytes;
  int error = 0;
  if (!platform::ReadRegularFile(path.string(), &bytes, &error, kMaxFicheroSimulado)) {
    // The error code picks which condition is reported. The caller's buffer is emptied for an
    // oversized file and keeps its contents after other failures.
    if (error == EFBIG) {
      datos->clear();
      ASERCION_TEXTO(false, "tam <= 4194300");
    } else {
      ASERCION_TEXTO(false, "fp != NULL");
    }
    return false;
  }
  datos->assign(bytes.begin(), bytes.end());
  return true;
}

bool Escribe(const fs::path& path, const char* texto) { return platform::ReplaceWholeFile(path.string(), texto); }

std::string CarpetaOscilos() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return cfg != nullptr ? cfg->GetPathOsc() : "";
}

}  // namespace

bool EscribeOsciloSimulado(const char* carpeta) {
  if (carpeta == nullptr) return false;
  // Folder and name are joined as plain text, so "/osc" without its separator would give
  // "/oscEJ_KESTA1999.cfg". The data file is not attempted when the configuration file fails.
  return Escribe(fs::path(std::string(carpeta) + kCfgOsciloSimulado), kCfgComtrade) &&
         Escribe(fs::path(std::string(carpeta) + kDatOsciloSimulado), kDatComtrade);
}

int GetDevicePideOsciloSimula(FICHEROS_OSCILO* oscilo) {
  if (oscilo == nullptr) return 1;
  const std::string carpeta = CarpetaOscilos();
  const fs::path cfg = carpeta + kCfgOsciloSimulado;
  const fs::path dat = carpeta + kDatOsciloSimulado;
  // With an error code, exists returns false on a failed query instead of throwing. One file
  // missing is enough to rewrite both, which keeps the pair matched.
  std::error_code ec;
  // The sample pair is put in the folder the first time it is asked for.
  if (!fs::exists(cfg, ec) || !fs::exists(dat, ec)) EscribeOsciloSimulado(carpeta.c_str());
  static const char kHdr[] = "Texto por defecto de HDR de oscilo";
  std::vector<uint8_t> c;
  std::vector<uint8_t> d;
  // The result of writing the pair is not looked at above; a failed write shows up here as a
  // failed read. The output is filled after both reads succeed, so a return of 1 leaves it
  // untouched.
  if (!LeeEntero(cfg, &c) || !LeeEntero(dat, &d)) return 1;
  // The - 1 leaves the literal's terminating zero out of the header text.
  oscilo->hdr.assign(kHdr, kHdr + sizeof kHdr - 1);
  oscilo->cfg = std::move(c);
  oscilo->dat = std::move(d);
  return 0;
}

void IdentificacionCurva(const uint8_t ident[26], DESC_CURVA* curva) {
  // An identifier may fill its 16 bytes with no terminator, so strnlen bounds what is printed.
  std::snprintf(curva->identificador, sizeof curva->identificador, "%.*s",
                static_cast<int>(strnlen(reinterpret_cast<const char*>(ident), 16)),
                reinterpret_cast<const char*>(ident));
  std::snprintf(curva->checksum, sizeof curva->checksum, "%02X%02X%02X%02X%02X%02X%02X", ident[16], ident[17],
                ident[18], ident[19], ident[20], ident[21], ident[22]);
  // The low byte comes first: 0x02 at 24 and 0x01 at 25 print as 258.
  std::snprintf(curva->version, sizeof curva->version, "%u", static_cast<unsigned>(ident[24] | (ident[25] << 8)));
  std::snprintf(curva->nombre, sizeof curva->nombre, "%s", curva->identificador);
}

bool EligeFicheroCurva(std::string* path, bool botones_traducidos) {
  (void)botones_traducidos;  // the host's dialog has its own buttons
  TarsyCfg* cfg = ObtenTarsyCfg();
  platform::SaveFileRequest r;
  r.filter = "(*.crv)|*.crv||";
  r.initial_folder = cfg != nullptr ? cfg->GetPathCrvs() : "";
  std::string elegido;
  if (platform::CurrentUiHost().AskSaveFile(r, &elegido) != IDOK || elegido.empty()) return false;
  fs::path p(elegido);
  // Whatever extension was typed is replaced: "curva.txt" becomes "curva.crv".
  p.replace_extension(".crv");
  if (cfg != nullptr) cfg->SetPathCrvs((p.parent_path().string() + "/").c_str());
  *path = p.string();
  return true;
}

bool GetDevicePideCurvaSimula(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return true;
  ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ,
                 "p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ");
  ASERCION_TEXTO(p_LD->contempla_curvadeusuario == true, "p_LD->contempla_curvadeusuario == true");
  platform::TextPromptRequest pregunta;
  pregunta.title = Traduce("Introduce identificador de curva");
  std::string ident;
  if (platform::CurrentUiHost().AskText(pregunta, &ident) != IDOK) {
    MensajeBoxCadena(Traduce("No se obtiene identificador de curva"));
    return true;
  }
  if (ident.empty()) return true;
  // From here the previous current curve is gone. Cancelling the file dialog or failing to write
  // leaves the new identifier without a path, and hay_crv_nuevo as it was.
  p_LD->hay_crv_actual = true;
  p_LD->curva_actual = DESC_CURVA{};
  std::snprintf(p_LD->curva_actual.identificador, sizeof p_LD->curva_actual.identificador, "%s", ident.c_str());
  const char* conocido = TablaCurvasUsuario().ObtenCadena(ident.c_str(), 1);
  std::vector<uint8_t> leido;
  // A path from the table is used only if its file can be read for this device type; otherwise the
  // user chooses a file, as for an unknown identifier.
  if (conocido != nullptr && *conocido != '\0' && LeeFicheroCurvaUsuario(conocido, leido, p_LD->tipo_equipo) >= 0) {
    std::snprintf(p_LD->curva_actual.path, sizeof p_LD->curva_actual.path, "%s", conocido);
    p_LD->curva_nueva = p_LD->curva_actual;
    p_LD->hay_crv_nuevo = true;
    return true;
  }
  std::string path;
  if (!EligeFicheroCurva(&path, false)) return true;
  // The identifier with its zero at the start of an otherwise empty curve.
  std::vector<char> contenido(kTamCurvaSimulada, '\0');
  // The min keeps the copy inside the buffer; an identifier of 2078 characters or more is cut and
  // fills it without a zero.
  std::memcpy(contenido.data(), ident.c_str(), std::min(ident.size() + 1, contenido.size()));
  int error = 0;
  if (!platform::ReplaceWholeFile(path, std::string_view(contenido.data(), contenido.size()), &error)) {
    // The old file stays as it was, and the device keeps no curve file.
    if (!MensajeSiSoloLectura(path, error)) ASERCION_TEXTO(false, "fp != NULL");
    return true;
  }
  std::snprintf(p_LD->curva_actual.path, sizeof p_LD->curva_actual.path, "%s", path.c_str());
  p_LD->curva_nueva = p_LD->curva_actual;
  p_LD->hay_crv_nuevo = true;
  RefrescaCurvasUsuarioProcome();
  return true;
}

bool GetDeviceEnviaAjustesSimula() {
  return true;
}

bool GetDeviceEjecutaAccionSimula() {
  return true;
}

bool GetDeviceEnviaConfiguracionSimula() {
  MensajeBoxCadena(Traduce("No implementado en simula"));
  return true;
}

bool GetDeviceEnviaIdiomaSimula(LOGICAL_DEVICE* p_LD) {
  ASERCION_TEXTO(p_LD != nullptr && p_LD->id_language_nuevo != -1, "pLD->id_language_nuevo != -1");
  return true;
}

bool GetDeviceEnviaCurvaSimula(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return true;
  ASERCION_TEXTO(p_LD->hay_crv_nuevo == true, "pLD->hay_crv_nuevo == true");
  // Repeats the asserted condition so that an unset curva_nueva is not copied if execution goes
  // on.
  if (!p_LD->hay_crv_nuevo) return true;
  p_LD->curva_actual = p_LD->curva_nueva;
  p_LD->hay_crv_actual = true;
  return true;
}

bool GetDeviceEnviaOsciloSimula() {
  MensajeBoxCadena(Traduce("No creo que simular esto tenga sentido, no?"));
  return true;
}

bool GetDeviceEjecutaOrdenOsciloSimula() {
  MensajeBoxCadena("GetDeviceEjecutaOrdenOsciloSimula");
  return true;
}

bool SimulaEscrituraSeniales(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_s_m == nullptr) return true;
  // Taken once, so the signals written by one call share the same time of change.
  const int64_t ahora = static_cast<int64_t>(std::time(nullptr));
  for (int32_t i = 0; i < p_LD->num_s_m; ++i) {
    if (p_LD->p_s_m[i].estado != 1) continue;
    p_LD->p_s_m[i].estado = 2;
    p_LD->p_s_m[i].fecha_cambio = ahora;
  }
  return true;
}

bool GetDeviceOrdenCamposSimula(bool flags[kNumFlagsOrdenCampos]) {
  if (flags == nullptr) return false;
  // Flags outside 3 to 6 keep the values the caller gave them.
  for (int i = 3; i <= 6; ++i) flags[i] = true;
  return true;
}
