#pragma once
// What the installation dialogs decide, apart from their windows: the
// editor's option tables, the record it starts from, which controls each
// kind of line uses, the checks of its OK and the record they build; and the
// chooser's ".sbs" path and preview text.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/instalacion_sbs.h"

struct OPCION_SBS {
  int32_t valor;
  const char* texto;  // passes the translator
};

// The option tables of the editor's combo boxes, in display order.
const std::vector<OPCION_SBS>& OpcionesProtocoloSbs();
const std::vector<OPCION_SBS>& OpcionesTipoSbs();  // DIRECTA, RTC, LAN, LAN-TLS
const std::vector<uint32_t>& VelocidadesSbs();
const std::vector<OPCION_SBS>& OpcionesBitsDatosSbs();
const std::vector<OPCION_SBS>& OpcionesBitsStopSbs();
const std::vector<OPCION_SBS>& OpcionesParidadSbs();
const std::vector<OPCION_SBS>& OpcionesDefectoSbs();
const std::vector<OPCION_SBS>& OpcionesRedSbs();
// "COM1" to "COM32": the port names the editor offers.
std::vector<std::string> PuertosEditorSbs();

// The record the editor works on: a local line on COM1 at 38400 baud with
// even parity and the default timing, the first modem line, the network
// defaults; then what the given record's protocol and kind carry. A
// protocol other than 0 or 1 keeps only the defaults.
void NormalizaInstalacion(INSTALACION_SBS* sbs);

// Which of the editor's channel controls are enabled for a protocol, kind
// and default-values choice.
struct HABILITACION_SBS {
  bool tipo = false;
  bool velocidad = false, bits_datos = false, bits_stop = false, paridad = false, puerto = false;
  bool defecto = false;
  bool tiempos = false;  // the four timing edits
  bool telefono = false, linea = false;
  bool direccion = false, puerto_tcp = false, t_mensaje_red = false;
  bool red = false;          // the framing combo
  bool t_negociacion = false;
  bool tls = false;  // the side file's fields
};
HABILITACION_SBS HabilitacionSbs(int32_t protocolo, uint32_t tipo, bool defecto);

// The texts of the editor's fields, as the user left them.
struct CAMPOS_EDIT_SBS {
  std::string texto_subestacion;
  int32_t protocolo = PROTOCOLO_PROCOME30;
  uint32_t tipo = COM_RS232;
  std::string telefono;
  uint32_t id_linea = 0;
  std::string texto_linea;
  std::string puerto;
  uint32_t velocidad = 38400;
  uint32_t bits_datos = 8, bits_stop = 0, paridad = 2;
  bool defecto = true;
  std::string t_primer_caracter, t_mensaje, t_entre_reintentos, n_reintentos;
  uint32_t tipo_red = LAN_USC_VANTOR;
  uint32_t direccion_ip = 0;
  std::string puerto_tcp, t_mensaje_red, t_negociacion;
  // A TLS line's side file: how its server is checked and the client
  // certificate it shows (paths, and a fingerprint of 64 hexadecimal digits
  // with or without ':'); empty fields are left out.
  std::string tls_ca, tls_huella, tls_certificado, tls_clave;
};

// The field that stopped the OK, which takes the focus.
enum CAMPO_SBS {
  CAMPO_SBS_NINGUNO,
  CAMPO_SBS_TEXTO,
  CAMPO_SBS_TELEFONO,
  CAMPO_SBS_T_PRIMER_CARACTER,
  CAMPO_SBS_T_MENSAJE,
  CAMPO_SBS_T_ENTRE_REINTENTOS,
  CAMPO_SBS_N_REINTENTOS,
  CAMPO_SBS_PUERTO_TCP,
  CAMPO_SBS_T_MENSAJE_RED,
  CAMPO_SBS_T_NEGOCIACION,
  CAMPO_SBS_TLS_CA,
  CAMPO_SBS_TLS_HUELLA,
  CAMPO_SBS_TLS_CERTIFICADO,
  CAMPO_SBS_TLS_CLAVE,
};

struct RESULTADO_EDIT_SBS {
  CAMPO_SBS campo = CAMPO_SBS_NINGUNO;  // NINGUNO: the record was filled
  std::string mensaje;                   // untranslated; may hold one %s
  std::string argumento;                 // for the %s: the allowed range
};

// The OK's checks in their order; when they pass, the fields go into *sbs
// (whose other fields stay as they were). A LAN-TLS line's side-file fields
// go into its TLS settings; the caller writes them to the side file.
RESULTADO_EDIT_SBS CompruebaEditSbs(const CAMPOS_EDIT_SBS& campos, INSTALACION_SBS* sbs);

// The path with the extension of its file name replaced by "sbs", or ".sbs"
// appended when it has none.
std::string PathSbsDeNombre(const std::string& path);
// The file's text as the chooser previews it: '@' shown as ',' and every
// line end as CR LF.
std::string VistaPreviaSbs(const std::string& contenido);
