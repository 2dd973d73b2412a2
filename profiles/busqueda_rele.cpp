/*
 * Searches serial ports for a device by trying line settings until a link reset is answered. For
 * each selected port that opens, BuscaRele applies the combinations in order, resets the remote
 * link and, on success, requests class 1 data. LineasConexion turns that answer into list lines,
 * looking the identifier up in the profile table. A hit does not end the search: the remaining
 * combinations and ports are still tried, and the observer receives progress and can stop the run
 * between attempts.
 */
#include "profiles/busqueda_rele.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/clave_cadena.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "profiles/handles_perfil.h"

namespace {

// Translated; a copy, since each translation lives until the next.
std::string TextoParidad(uint32_t paridad) {
  switch (paridad) {
    case 1:
      return Traduce("Impar");
    case 2:
      return Traduce("Par");
    default:
      return Traduce("Sin paridad");
  }
}

// The combinations carry 0 or 2; 0, like anything else that is not 2, reads as one stop bit.
const char* TextoStop(uint32_t bits_stop) { return bits_stop == 2 ? "2 bits stop" : "1 bit stop"; }

constexpr const char* kSangria = "                      ";

// The format must hold exactly one %s and no other conversion; the result is cut at 511
// characters.
std::string Formato(const char* formato, const std::string& texto) {
  char linea[512];
  std::snprintf(linea, sizeof linea, formato, texto.c_str());
  return linea;
}

// A line goes to the progress line, the trace and the list alike.
void Linea(ObservadorBusqueda* o, const std::string& texto) {
  TrazaTexto(texto.c_str());
  o->Progreso(texto);
  o->Anade(texto);
}

// The identification text of the class 1 answer.
std::string Identificacion(bool respondio, const uint8_t* respuesta, int longitud) {
  if (!respondio) return "?? identf not available :-(";
  // The ASDU is the frame's length less control and address.
  const int n_asdu = longitud - 2;
  // The null and length tests come first, so the ASDU check is not reached without at least one
  // byte to examine.
  if (respuesta == nullptr || n_asdu < 1 || procome_30s_ts_easdu(respuesta, n_asdu) != 0) {
    return "?? procome_30s_test_easdu(&GenASDURX) == 0  :-(";
  }
  if (respuesta[0] != 5) return "?? GenASDURX.TypeID!= 5  :-(";
  // The text after the header and the compatibility level.
  constexpr int kInicioTexto = 7;
  // The buffer starts at the ASDU although longitud also counts control and address: a longitud of
  // 9 leaves 7 bytes and no text, 10 leaves one character.
  if (n_asdu <= kInicioTexto) return "";
  return std::string(reinterpret_cast<const char*>(respuesta + kInicioTexto),
                     static_cast<std::size_t>(n_asdu - kInicioTexto));
}

}  // namespace

// Built once, on the first call: 3 parities by 2 stop settings by 8 speeds, 48 entries. Speed
// varies fastest, so all speeds without parity and with stop 0 come first, from 38400 down to 300.
const std::vector<CombinacionBusqueda>& CombinacionesBusqueda() {
  static const std::vector<CombinacionBusqueda> combinaciones = [] {
    std::vector<CombinacionBusqueda> c;
    for (uint32_t paridad : {0u, 1u, 2u}) {
      for (uint32_t stop : {0u, 2u}) {
        for (uint32_t v : {38400u, 19200u, 9600u, 4800u, 2400u, 1200u, 600u, 300u}) c.push_back({paridad, stop, v});
      }
    }
    return c;
  }();
  return combinaciones;
}

std::vector<std::string> LineasConexion(const std::string& progreso, bool respondio, const uint8_t* respuesta,
                                        int longitud) {
  std::vector<std::string> lineas;
  lineas.push_back("CONNECT!! :" + progreso);
  const std::string texto = Identificacion(respondio, respuesta, longitud);
  std::string identificador = texto;
  // A leading '?' marks the failure texts of Identificacion, which are shown as they are; other
  // text is cut to 63 characters, leaving room for the terminator, and normalized before the
  // lookup.
  if (texto.empty() || texto[0] != '?') {
    char normalizado[64] = {};
    std::memcpy(normalizado, texto.data(), std::min(texto.size(), sizeof normalizado - 1));
    NormalizaIdentificador(normalizado, sizeof normalizado);
    identificador = normalizado;
  }
  lineas.push_back(std::string(kSangria) + "Identifier = " + identificador);
  const char* modelo = TablaPerfiles().ObtenNombre(identificador.c_str());
  lineas.push_back(std::string(kSangria) + "Device   = " + (modelo != nullptr ? modelo : "?"));
  if (modelo != nullptr) {
    const char* perfil = TablaPerfiles().ObtenCadena(identificador.c_str(), 1);
    lineas.push_back(std::string(kSangria) + "Profile     = " + (perfil != nullptr ? perfil : "?"));
  }
  return lineas;
}

// False only when the observer stops the search; true means every port was gone through, even if
// none answered.
bool BuscaRele(const std::vector<PuertoBusqueda>& puertos, ObservadorBusqueda* observador,
               const std::vector<CombinacionBusqueda>& combinaciones) {
  DatosCom datos;
  datos.tipo_de_Comunicacion = COM_RS232;
  datos.bits_datos = 8;
  datos.t_primer_caracter = kPrimerCaracterBusqueda;
  datos.n_reintentos = kReintentosBusqueda;
  datos.t_entre_reintentos = 0;
  for (const PuertoBusqueda& p : puertos) {
    if (!p.seleccionado) {
      Linea(observador, Formato("%s not selected", p.texto));
      continue;
    }
    std::snprintf(datos.nombre_puerto, sizeof datos.nombre_puerto, "COM%d", static_cast<int>(p.puerto));
    if (!AbrePuertoExclusivo(&datos)) {
      Linea(observador, Formato("%s not available", p.texto));
      continue;
    }
    bool alguna = false;
    for (const CombinacionBusqueda& c : combinaciones) {
      datos.velocidad = c.velocidad;
      datos.bits_stop = c.bits_stop;
      datos.paridad = c.paridad;
      // Slower lines get a proportionally longer time: 80 at 38400, 10240 at 300. The speed must
      // not be zero.
      datos.t_mensaje = 3072000 / c.velocidad;
      const std::string stop = Traduce("Bits de stop:");
      const std::string paridad = TextoParidad(c.paridad);
      char progreso[256];
      std::snprintf(progreso, sizeof progreso, "%s, %d baud, %s%s, %s", p.texto.c_str(),
                    static_cast<int>(c.velocidad), stop.c_str(), TextoStop(c.bits_stop), paridad.c_str());
      TrazaTexto(progreso);
      observador->Progreso(progreso);
      // Asked before each attempt, once its progress is shown; the port is open here, so it is
      // closed before leaving.
      if (!observador->Sigue()) {
        CierraCanalDeComunicaciones(&datos);
        return false;
      }
      if (!serie32_config_conexion(&datos)) ErrorVerbose(errno, __FILE__, __LINE__, false);
      if (!serie32_config_timers(&datos)) ErrorVerbose(errno, __FILE__, __LINE__, false);
      if (!procome_30s_reset_remote_link(&datos, 0)) continue;
      alguna = true;
      uint8_t respuesta[TAM_BUFFER_REC];
      int longitud = 0;
      const bool respondio = procome_30s_request_data_class_1(&datos, 0, respuesta, sizeof respuesta, &longitud);
      for (const std::string& l : LineasConexion(progreso, respondio, respuesta, longitud)) observador->Anade(l);
    }
    if (!alguna) Linea(observador, Formato("%s not answer", p.texto));
    CierraCanalDeComunicaciones(&datos);
  }
  return true;
}
