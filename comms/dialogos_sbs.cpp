/*
 * Holds the logic behind the editing of an installation's connection data, apart from any window.
 * The option tables pair stored values with the labels to show, NormalizaInstalacion rebuilds
 * given data on top of defaults, HabilitacionSbs tells which fields apply to a protocol and
 * connection type, and CompruebaEditSbs checks the edited texts and then stores them. The
 * functions keep no changing state between calls; data passes through the structures handed in.
 * Two text helpers, for the file name and for a preview of the contents, stand on their own.
 */
#include "comms/dialogos_sbs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "comms/ajustes_tls.h"
#include "comms/tapi_funs.h"
#include "core/avisos.h"
#include "core/traductor.h"

namespace {

template <std::size_t N>
void Copia(char (&destino)[N], const std::string& texto) {
  // Text that does not fit is cut to N - 1 octets without notice, and the rest of the array is
  // zeroed, so it ends in a zero and keeps nothing of its former content.
  std::size_t n = texto.size() < N - 1 ? texto.size() : N - 1;
  std::memcpy(destino, texto.data(), n);
  std::memset(destino + n, 0, N - n);
}

// Without the blanks around it.
std::string Recorta(const std::string& texto) {
  // Text made of blanks alone gives an empty string. The casts to unsigned char matter: isspace is
  // undefined for negative values, which accented letters can be in a plain char.
  std::size_t inicio = 0;
  std::size_t fin = texto.size();
  while (inicio < fin && std::isspace(static_cast<unsigned char>(texto[inicio]))) ++inicio;
  while (fin > inicio && std::isspace(static_cast<unsigned char>(texto[fin - 1]))) --fin;
  return texto.substr(inicio, fin - inicio);
}

bool TieneNoBlanco(const std::string& texto) {
  for (unsigned char c : texto) {
    if (!std::isspace(c)) return true;
  }
  return false;
}

// A whole decimal number within [minimo, maximo], blanks around allowed.
bool LeeNumero(const std::string& texto, long minimo, long maximo, long* valor) {
  std::size_t i = 0, fin = texto.size();
  while (i < fin && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
  while (fin > i && std::isspace(static_cast<unsigned char>(texto[fin - 1]))) --fin;
  const std::string limpio = texto.substr(i, fin - i);
  // The length limit also counts leading zeros. Where long has 32 bits, twelve digits can
  // overflow, but strtol then returns the type's limit, which falls outside the ranges used in
  // this code.
  if (limpio.empty() || limpio.size() > 12) return false;
  // One sign is accepted, but not a sign alone. A blank or a point inside the number fails the
  // digit test below, so "1 2" and "1.5" are refused.
  std::size_t j = limpio[0] == '-' || limpio[0] == '+' ? 1 : 0;
  if (j == limpio.size()) return false;
  for (; j < limpio.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(limpio[j]))) return false;
  }
  const long v = std::strtol(limpio.c_str(), nullptr, 10);
  // On refusal the caller's value is left as it was.
  if (v < minimo || v > maximo) return false;
  *valor = v;
  return true;
}

// One number to check: where its text is and which range it must keep. The text is only pointed to
// and must outlive the entry; valor has a meaning once the check has passed.
struct Comprobacion {
  CAMPO_SBS campo;
  const std::string* texto;
  long minimo, maximo;
  long valor = 0;
};

// The first of the numbers out of its range, or NINGUNO with every value read.
RESULTADO_EDIT_SBS CompruebaNumeros(Comprobacion* lista, std::size_t n) {
  RESULTADO_EDIT_SBS r;
  for (std::size_t i = 0; i < n; ++i) {
    if (!LeeNumero(*lista[i].texto, lista[i].minimo, lista[i].maximo, &lista[i].valor)) {
      r.campo = lista[i].campo;
      r.mensaje = TEXTO_ENTORNO("Fuera de rango: %s.\n");
      // The accepted range goes out as the message's argument, for example "1 - 30000".
      r.argumento = std::to_string(lista[i].minimo) + " - " + std::to_string(lista[i].maximo);
      return r;
    }
  }
  return r;
}

}  // namespace

// This table and the ones below are built on the first call and live until the program ends, so
// callers may keep the references.
const std::vector<OPCION_SBS>& OpcionesProtocoloSbs() {
  static const std::vector<OPCION_SBS> t{{PROTOCOLO_PROCOME30, "PROCOME30"}};
  return t;
}
const std::vector<OPCION_SBS>& OpcionesTipoSbs() {
  static const std::vector<OPCION_SBS> t{
      {COM_RS232, TEXTO_ENTORNO("DIRECTA")}, {COM_MODEM, "RTC"}, {COM_LAN, "LAN"}, {COM_LAN_TLS, "LAN-TLS"}};
  return t;
}
const std::vector<uint32_t>& VelocidadesSbs() {
  static const std::vector<uint32_t> t{300,   600,   1200,  2400,   4800,   9600,  19200,
                                       38400, 56000, 57600, 115200, 128000, 256000};
  return t;
}
const std::vector<OPCION_SBS>& OpcionesBitsDatosSbs() {
  // The stored value is not the label: 4 stands for 7 data bits, while 8 stands for 8. Stop bits
  // below differ likewise, with 0 for 1 and 2 for 2.
  static const std::vector<OPCION_SBS> t{{4, "7"}, {8, "8"}};
  return t;
}
const std::vector<OPCION_SBS>& OpcionesBitsStopSbs() {
  static const std::vector<OPCION_SBS> t{{0, "1"}, {2, "2"}};
  return t;
}
const std::vector<OPCION_SBS>& OpcionesParidadSbs() {
  static const std::vector<OPCION_SBS> t{
      {0, TEXTO_ENTORNO("Sin paridad")}, {1, TEXTO_ENTORNO("Impar")}, {2, TEXTO_ENTORNO("Par")}};
  return t;
}
const std::vector<OPCION_SBS>& OpcionesDefectoSbs() {
  static const std::vector<OPCION_SBS> t{{0, "NO"}, {1, TEXTO_ENTORNO("SÍ")}};
  return t;
}
const std::vector<OPCION_SBS>& OpcionesRedSbs() {
  static const std::vector<OPCION_SBS> t{{LAN_USC_VANTOR, TEXTO_ENTORNO("UCS Vantor")},
                                         {LAN_TRANSPARENTE, TEXTO_ENTORNO("Transparente")}};
  return t;
}
std::vector<std::string> PuertosEditorSbs() {
  std::vector<std::string> r;
  for (int i = 1; i <= 32; ++i) r.push_back("COM" + std::to_string(i));
  return r;
}

// Builds a fresh installation from defaults and copies over it just the fields that belong to the
// given protocol and type; the rest of the communication data falls back to the defaults. A LAN
// installation, for instance, keeps its address and port but comes out with COM1 and 38400.
void NormalizaInstalacion(INSTALACION_SBS* sbs) {
  const INSTALACION_SBS dada = *sbs;
  INSTALACION_SBS n;
  DatosCom& d = n.datos_com;
  const DatosCom& o = dada.datos_com;
  n.protocolo = PROTOCOLO_NINGUNO;
  d.tipo_de_Comunicacion = COM_RS232;
  Copia(d.nombre_puerto, "COM1");
  d.velocidad = 38400;
  d.bits_datos = 8;
  d.bits_stop = 0;
  d.paridad = 2;
  d.timers_defecto = 1;
  // Works from the speed and type set above, so those must be assigned first.
  CalculaTiemposDefecto(d.velocidad, d.tipo_de_Comunicacion, &d.t_primer_caracter, &d.t_mensaje,
                        &d.t_entre_reintentos, &d.n_reintentos);
  const bool hay_linea = PrimeraLineaModem(&d.id_linea_tapi, d.texto_linea, sizeof d.texto_linea);
  Copia(d.telefono, hay_linea ? "0123456789" : "****");
  d.tipo_red = LAN_USC_VANTOR;
  d.direccion_ip = 0x80808080u;
  d.version_ip = 0;
  d.puerto_tcp = 32001;
  d.t_mensaje_red = 5000;
  d.t_negociacion = 1000;

  n.version = dada.version;
  std::memcpy(n.texto_subestacion, dada.texto_subestacion, sizeof n.texto_subestacion);
  // The array came in as raw octets and may lack its ending zero; the same is done for the phone
  // and the port name below.
  n.texto_subestacion[sizeof n.texto_subestacion - 1] = '\0';
  // An unknown protocol is turned into PROTOCOLO_NINGUNO, and its communication data is dropped,
  // because the copying below requires PROCOME30.
  if (dada.protocolo != PROTOCOLO_NINGUNO && dada.protocolo != PROTOCOLO_PROCOME30) {
    ASERCION_TEXTO(false, "FALSE");
  } else {
    n.protocolo = dada.protocolo;
  }
  if (dada.protocolo == PROTOCOLO_PROCOME30) {
    d.tipo_de_Comunicacion = o.tipo_de_Comunicacion;
    switch (o.tipo_de_Comunicacion) {
      case COM_MODEM:
        d.id_linea_tapi = o.id_linea_tapi;
        std::memcpy(d.telefono, o.telefono, sizeof d.telefono);
        d.telefono[sizeof d.telefono - 1] = '\0';
        // A modem line has the serial settings as well, so it goes on into the RS232 case.
        [[fallthrough]];
      case COM_RS232:
        std::memcpy(d.nombre_puerto, o.nombre_puerto, sizeof d.nombre_puerto);
        d.nombre_puerto[sizeof d.nombre_puerto - 1] = '\0';
        d.velocidad = o.velocidad;
        d.bits_datos = o.bits_datos;
        d.bits_stop = o.bits_stop;
        d.paridad = o.paridad;
        d.timers_defecto = o.timers_defecto;
        d.t_primer_caracter = o.t_primer_caracter;
        d.t_mensaje = o.t_mensaje;
        d.t_entre_reintentos = o.t_entre_reintentos;
        d.n_reintentos = o.n_reintentos;
        break;
      case COM_LAN:
      case COM_LAN_TLS:
        d.tipo_red = o.tipo_red;
        d.version_ip = o.version_ip;
        d.direccion_ip = o.direccion_ip;
        d.puerto_tcp = o.puerto_tcp;
        d.t_mensaje_red = o.t_mensaje_red;
        d.t_negociacion = o.t_negociacion;
        // The side file's checks of a TLS line are kept as they were read.
        std::memcpy(d.tls_fichero_ca, o.tls_fichero_ca, sizeof d.tls_fichero_ca);
        std::memcpy(d.tls_huella_sha256, o.tls_huella_sha256, sizeof d.tls_huella_sha256);
        std::memcpy(d.tls_certificado, o.tls_certificado, sizeof d.tls_certificado);
        std::memcpy(d.tls_clave_privada, o.tls_clave_privada, sizeof d.tls_clave_privada);
        std::memcpy(d.tls_instalacion, o.tls_instalacion, sizeof d.tls_instalacion);
        d.tls_ajustes_fallo = o.tls_ajustes_fallo;
        break;
      // For an unknown type the type itself has already been copied, but the remaining fields keep
      // their defaults.
      default:
        break;
    }
  }
  *sbs = n;
}

HABILITACION_SBS HabilitacionSbs(int32_t protocolo, uint32_t tipo, bool defecto) {
  HABILITACION_SBS h;
  // With any other protocol the result goes back as constructed, without enabling a field.
  if (protocolo != PROTOCOLO_PROCOME30) return h;
  h.tipo = true;
  switch (tipo) {
    case COM_RS232:
      h.velocidad = h.bits_datos = h.bits_stop = h.paridad = h.puerto = h.defecto = true;
      // The times can be edited only while the default values are switched off; CompruebaEditSbs
      // checks and stores them under the same condition.
      h.tiempos = !defecto;
      break;
    case COM_MODEM:
      h.bits_datos = h.bits_stop = h.paridad = h.puerto = h.telefono = h.linea = true;
      // The default-values combo keeps its last state on a modem line.
      h.defecto = true;
      h.tiempos = !defecto;
      break;
    case COM_LAN:
    case COM_LAN_TLS:
      h.direccion = h.puerto_tcp = h.t_mensaje_red = true;
      // The network kind applies to plain LAN, the negotiation time and the TLS fields to LAN-TLS.
      h.red = tipo == COM_LAN;
      h.t_negociacion = tipo == COM_LAN_TLS;
      h.tls = tipo == COM_LAN_TLS;
      break;
    default:
      break;
  }
  return h;
}

// Makes all its checks before the first write, so a refused edit leaves sbs as it was. The result
// names the first field at fault, with the message and its argument. Texts of fields that the
// chosen protocol and type do not use are mostly not looked at.
RESULTADO_EDIT_SBS CompruebaEditSbs(const CAMPOS_EDIT_SBS& c, INSTALACION_SBS* sbs) {
  RESULTADO_EDIT_SBS r;
  if (!TieneNoBlanco(c.texto_subestacion)) {
    r.campo = CAMPO_SBS_TEXTO;
    r.mensaje = TEXTO_ENTORNO("El texto no puede quedar en blanco");
    return r;
  }
  const bool procome = c.protocolo == PROTOCOLO_PROCOME30;
  // With a protocol other than PROCOME30 both this and red are false: just the text, the protocol
  // and the type are stored.
  const bool serie = procome && (c.tipo == COM_RS232 || c.tipo == COM_MODEM);
  const bool red = procome && (c.tipo == COM_LAN || c.tipo == COM_LAN_TLS);
  if (procome && c.tipo == COM_MODEM && !TieneNoBlanco(c.telefono)) {
    r.campo = CAMPO_SBS_TELEFONO;
    r.mensaje = TEXTO_ENTORNO("El texto no puede quedar en blanco");
    return r;
  }
  // The order of the entries matters: the values are fetched by index when they are stored below,
  // and redes works the same way.
  Comprobacion tiempos[] = {{CAMPO_SBS_T_PRIMER_CARACTER, &c.t_primer_caracter, 1, 30000},
                            {CAMPO_SBS_T_MENSAJE, &c.t_mensaje, 1, 30000},
                            {CAMPO_SBS_T_ENTRE_REINTENTOS, &c.t_entre_reintentos, 1, 30000},
                            {CAMPO_SBS_N_REINTENTOS, &c.n_reintentos, 1, 10}};
  Comprobacion redes[] = {{CAMPO_SBS_PUERTO_TCP, &c.puerto_tcp, 0, 65535},
                          {CAMPO_SBS_T_MENSAJE_RED, &c.t_mensaje_red, 1000, 60000},
                          {CAMPO_SBS_T_NEGOCIACION, &c.t_negociacion, 1000, 60000}};
  // With default values chosen the four texts are neither read nor stored, so they may hold
  // anything.
  if (serie && !c.defecto) {
    r = CompruebaNumeros(tiempos, 4);
    if (r.campo != CAMPO_SBS_NINGUNO) return r;
  }
  if (red) {
    // The negotiation time is checked for plain LAN too, so the caller must supply a valid number
    // even where HabilitacionSbs does not enable that field.
    r = CompruebaNumeros(redes, 3);
    if (r.campo != CAMPO_SBS_NINGUNO) return r;
  }
  const bool tls = procome && c.tipo == COM_LAN_TLS;
  char huella[TAM_HUELLA_SHA256] = {};
  if (tls) {
    const std::pair<CAMPO_SBS, const std::string*> rutas[] = {{CAMPO_SBS_TLS_CA, &c.tls_ca},
                                                              {CAMPO_SBS_TLS_CERTIFICADO, &c.tls_certificado},
                                                              {CAMPO_SBS_TLS_CLAVE, &c.tls_clave}};
    const std::string texto_huella = Recorta(c.tls_huella);
    // An empty print is allowed: it skips the check and leaves huella zeroed, which then
    // overwrites the stored one.
    if (!texto_huella.empty() && !NormalizaHuellaSha256(texto_huella, huella)) {
      r.campo = CAMPO_SBS_TLS_HUELLA;
      r.mensaje = TEXTO_ENTORNO("Huella SHA-256 no válida: %s");
      r.argumento = texto_huella;
      return r;
    }
    for (const auto& [campo, ruta] : rutas) {
      // The comparison is >= because the ending zero needs a place: the longest path accepted has
      // TAM_RUTA_TLS - 1 octets. Without this test Copia would cut the path and point to another
      // file.
      if (Recorta(*ruta).size() >= static_cast<std::size_t>(TAM_RUTA_TLS)) {
        r.campo = campo;
        r.mensaje = TEXTO_ENTORNO("Ruta demasiado larga: %s");
        r.argumento = Recorta(*ruta);
        return r;
      }
    }
  }

  // Writing starts here. Fields of the types not chosen keep what sbs held: going from modem to
  // LAN does not clear the phone number.
  Copia(sbs->texto_subestacion, c.texto_subestacion);
  sbs->protocolo = c.protocolo;
  DatosCom& d = sbs->datos_com;
  d.tipo_de_Comunicacion = c.tipo;
  if (procome && c.tipo == COM_MODEM) {
    Copia(d.telefono, c.telefono);
    d.id_linea_tapi = c.id_linea;
    Copia(d.texto_linea, c.texto_linea);
  }
  if (serie) {
    Copia(d.nombre_puerto, c.puerto);
    d.velocidad = c.velocidad;
    d.bits_datos = c.bits_datos;
    d.bits_stop = c.bits_stop;
    d.paridad = c.paridad;
    d.timers_defecto = c.defecto ? 1 : 0;
    // With default values on, only the flag is stored, and the times already in sbs stay.
    if (!c.defecto) {
      d.t_primer_caracter = static_cast<uint32_t>(tiempos[0].valor);
      d.t_mensaje = static_cast<uint32_t>(tiempos[1].valor);
      d.t_entre_reintentos = static_cast<uint32_t>(tiempos[2].valor);
      d.n_reintentos = static_cast<int32_t>(tiempos[3].valor);
    }
  }
  if (red) {
    d.tipo_red = c.tipo_red;
    d.direccion_ip = c.direccion_ip;
    // The range 0 to 65535 checked above ensures that the cast loses nothing.
    d.puerto_tcp = static_cast<uint16_t>(redes[0].valor);
    d.t_mensaje_red = static_cast<int32_t>(redes[1].valor);
    d.t_negociacion = static_cast<uint32_t>(redes[2].valor);
  }
  if (tls) {
    Copia(d.tls_fichero_ca, Recorta(c.tls_ca));
    std::memcpy(d.tls_huella_sha256, huella, sizeof d.tls_huella_sha256);
    Copia(d.tls_certificado, Recorta(c.tls_certificado));
    Copia(d.tls_clave_privada, Recorta(c.tls_clave));
  }
  return r;
}

std::string PathSbsDeNombre(const std::string& path) {
  std::filesystem::path p(path);
  // Whatever follows the last dot counts as the extension: "red.txt" and "red.norte" both become
  // "red.sbs", and "red" becomes "red.sbs" too. Appending needs the dot written out, while
  // replace_extension adds it by itself.
  if (p.has_extension()) {
    p.replace_extension("sbs");
  } else {
    p += ".sbs";
  }
  return p.string();
}

std::string VistaPreviaSbs(const std::string& contenido) {
  std::string r;
  // The extra sixteenth is a guess at the line ends that grow by one octet; the string grows
  // further if needed.
  r.reserve(contenido.size() + contenido.size() / 16);
  for (std::size_t i = 0; i < contenido.size(); ++i) {
    const char c = contenido[i];
    if (c == '@') {
      r += ',';
    } else if (c == '\r') {
      r += "\r\n";
      // Skips the second half of a CR LF pair, which would otherwise give two line ends. A lone CR
      // or LF also becomes one CR LF: "a\r\n\nb" comes out with two line ends between a and b.
      if (i + 1 < contenido.size() && contenido[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      r += "\r\n";
    } else {
      r += c;
    }
  }
  return r;
}
