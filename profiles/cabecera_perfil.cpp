/*
 * Parses the "61850" block of a profile, line by line in a fixed order, into one CAB_61850.
 * LeeCabeceraPerfil places the stream, allocates the record and sets its defaults;
 * LeeNombreYArbolesCabecera then takes the name line and the three trees, and LeeRestoCabecera the
 * record kinds, types, oscillography and the optional tail. The readers share the stream and the
 * running line number, while campo normally restarts at 1 on a line. Reading stops at the first
 * failure and leaves what was allocated hanging from the record, so that LiberaCabecera61850 can
 * release a half-read header.
 */
#include "profiles/cabecera_perfil.h"

#include <cstring>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/nodos.h"
#include "platform/text_encoding.h"
#include "profiles/campos_perfil.h"

namespace {

constexpr int32_t kMaxNumeroPerfil = 10000;

// One tree line: the group keyword and its tree, or the keyword without it
// (the rest of the line is skipped). Any other keyword fails silently.
template <class G, class Lector>
bool LeeLineaArbol(CFlujoTexto& f, int& linea, const char* con, const char* sin, G*& raiz, Lector lector) {
  int campo = 1;
  std::string clave;
  if (!LeeTextoPrc(f, clave, linea, campo, MODO_SEPARADOR)) return false;
  if (clave == sin) return SaltaRestoLinea(f, linea, campo);
  if (clave != con) return false;
  ConjuntoAcronimos acros;
  raiz = lector(f, acros, linea, campo, 0, nullptr);
  return raiz != nullptr;
}

// A keyword read alone (the character that ended it stays in the stream).
bool LeeClave(CFlujoTexto& f, std::string& clave, int& linea, int& campo) {
  campo = 1;
  return LeeTextoPrc(f, clave, linea, campo, MODO_NADA);
}

// A line "CONxxx,text" or "SINxxx": the flag and the text of the record kind.
// Any other keyword shows the two forms and fails.
template <std::size_t N>
bool LeeLineaRegistros(CFlujoTexto& f, int& linea, const char* con, const char* sin, uint8_t& flag,
                       char (&texto)[N]) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return false;
  if (clave == con) {
    flag = 1;
    // LeeClave left the character after the keyword unread, so the separator has to be taken
    // before the text.
    return CogeSeparador(f, linea, campo) && LeeTextoPrc(f, texto, linea, campo, MODO_SIGUIENTE_LINEA);
  }
  if (clave == sin) {
    flag = 0;
    return SaltaRestoLinea(f, linea, campo);
  }
  MensajeLineaCampo(linea, campo, (std::string(con) + "/" + sin).c_str());
  return false;
}

// A line "CONxxx" or "SINxxx", the rest of it skipped: 1 for con, 0 for sin;
// -1 when it cannot be read, any other keyword after showing the two forms.
int LeeLineaConSin(CFlujoTexto& f, int& linea, const char* con, const char* sin) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return -1;
  if (clave == sin) return SaltaRestoLinea(f, linea, campo) ? 0 : -1;
  if (clave != con) {
    MensajeLineaCampo(linea, campo, (std::string(con) + "/" + sin).c_str());
    return -1;
  }
  return SaltaRestoLinea(f, linea, campo) ? 1 : -1;
}

// A count line, then an array of that many zeroed records (none for 0).
template <class T>
bool LeeCuentaYReserva(CFlujoTexto& f, int& linea, int32_t& n, T*& p, const char* asercion) {
  int campo = 1;
  if (!LeeCampoEntero(f, n, 0, kMaxNumeroPerfil, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  // A count of 0 leaves p as it was, which is null in a fresh record, and the callers' loops then
  // do nothing.
  if (n > 0) {
    p = NuevoRegistro<T>(static_cast<std::size_t>(n));
    if (p == nullptr) {
      ASERCION_TEXTO(false, asercion);
      return false;
    }
  }
  return true;
}

// Event types: the file gives only the numbers, and each text is looked up by its number through
// TraducePorIndice. With the "SIN" form the count is 0 and no further line is read.
bool LeeTiposSucesos(CFlujoTexto& f, int& linea, CAB_61850* p_cab) {
  const int con = LeeLineaConSin(f, linea, "CONTIPOSUCESOS", "SINTIPOSUCESOS");
  if (con == 0) p_cab->n_tipos_sucesos = 0;
  // 0 is a valid "SIN" line and returns true; -1 is a failed read and returns false. Only 1 goes
  // on to the list.
  if (con <= 0) return con == 0;
  int32_t n = 0;
  if (!LeeCuentaYReserva(f, linea, n, p_cab->p_tipos_sucesos, "p_cab_61850->p_tipos_sucesos != NULL")) return false;
  // Stored only once the array exists, so the record never has a count without its array.
  p_cab->n_tipos_sucesos = n;
  for (int32_t i = 0; i < n; ++i) {
    TIPO_SUCESO& t = p_cab->p_tipos_sucesos[i];
    int campo = 1;
    if (!LeeCampoEntero(f, t.num_suceso, 0, kMaxNumeroPerfil, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
    CopiaTextoCampo(t.texto, TraducePorIndice(t.num_suceso, TRD_SUCESO, nullptr));
  }
  return true;
}

bool LeeTiposSeniales(CFlujoTexto& f, int& linea, CAB_61850* p_cab) {
  const int con = LeeLineaConSin(f, linea, "CONTIPOSENIALES", "SINTIPOSENIALES");
  if (con == 0) {
    p_cab->n_pares_tipos_seniales = 0;
    p_cab->n_lista_tipos_seniales = 0;
  }
  if (con <= 0) return con == 0;
  int32_t n = 0;
  if (!LeeCuentaYReserva(f, linea, n, p_cab->p_pares_tipos_seniales,
                         "p_cab_61850->p_pares_tipos_seniales != NULL")) {
    return false;
  }
  p_cab->n_pares_tipos_seniales = n;
  // A pair of two -1 is reported and the next pair takes its slot; the count
  // stays as read.
  int32_t guardados = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t a = 0;
    int32_t b = 0;
    int campo = 1;
    if (!LeeCampoEntero(f, a, -1, kMaxNumeroPerfil, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, b, -1, kMaxNumeroPerfil, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    // Only a pair with both values -1 is dropped; 5,-1 or -1,5 is kept.
    if (a == -1 && b == -1) {
      MensajeFicheroLinea(__FILE__, __LINE__, "%s", "-1,-1");
      continue;
    }
    // With 3 pairs read and the second one -1,-1, the first and third land in slots 0 and 1, slot
    // 2 stays zeroed and the count is 3.
    p_cab->p_pares_tipos_seniales[guardados++] = {a, b};
  }
  if (!LeeCuentaYReserva(f, linea, n, p_cab->p_lista_tipos_seniales,
                         "p_cab_61850->p_lista_tipos_seniales != NULL")) {
    return false;
  }
  p_cab->n_lista_tipos_seniales = n;
  for (int32_t i = 0; i < n; ++i) {
    int campo = 1;
    if (!LeeCampoEntero(f, p_cab->p_lista_tipos_seniales[i], 0, kMaxNumeroPerfil, linea, campo,
                        MODO_SIGUIENTE_LINEA)) {
      return false;
    }
  }
  return true;
}

// The keyword picks a row of flags, and only the row with a channel list reads further lines, a
// count and then one line per channel. With "SINOSCILOS" the flags keep the zeros of the new
// record.
bool LeeOscilos(CFlujoTexto& f, int& linea, CAB_61850* p_cab) {
  struct Forma {
    const char* clave;
    uint8_t flags[4];  // keeps, print, delete, channel list
  };
  // Keywords are compared whole, so "CONOSCILOS" does not catch the longer forms and the order of
  // the rows does not matter.
  static const Forma kFormas[] = {{"CONOSCILOSSEF", {1, 0, 0, 1}},
                                  {"CONOSCILOSIMPRIMIRBORRAR", {1, 1, 1, 0}},
                                  {"CONOSCILOS", {1, 0, 0, 0}}};
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return false;
  const Forma* forma = nullptr;
  for (const auto& fm : kFormas) {
    if (clave == fm.clave) forma = &fm;
  }
  p_cab->num_canales_oscilos = 0;
  if (forma == nullptr) {
    if (clave == "SINOSCILOS") return SaltaRestoLinea(f, linea, campo);
    MensajeLineaCampo(linea, campo, "CONOSCILOSSEF/CONOSCILOSIMPRIMIRBORRAR/CONOSCILOS/SINOSCILOS");
    return false;
  }
  p_cab->con_oscilos = forma->flags[0];
  p_cab->imprime_oscilos = forma->flags[1];
  p_cab->borra_oscilos = forma->flags[2];
  p_cab->con_lista_canales = forma->flags[3];
  if (!CogeSeparador(f, linea, campo) ||
      !LeeTextoPrc(f, p_cab->texto_oscilos, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  if (p_cab->con_lista_canales == 0) return true;
  campo = 1;
  int32_t n = 0;
  if (!LeeCampoEntero(f, n, 1, kMaxCanalesOscilos, linea, campo, MODO_SIGUIENTE_LINEA)) return false;
  // The field counter runs on over the channel lines.
  for (int32_t i = 0; i < n; ++i) {
    CANAL_OSCILO& c = p_cab->canales_oscilos[i];
    if (!LeeTextoPrc(f, c.acro, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, c.numero, 0, kMaxNumeroPerfil, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, c.texto, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return false;
    }
    // Advanced after each complete channel, so a failure part way counts only the channels fully
    // read.
    p_cab->num_canales_oscilos = i + 1;
  }
  return true;
}

// A line whose keyword only sets a flag: the flag is 1 exactly for con.
bool LeeLineaFlag(CFlujoTexto& f, int& linea, const char* con, uint8_t& flag) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return false;
  flag = clave == con ? 1 : 0;
  return SaltaRestoLinea(f, linea, campo);
}

// Outcome of a line of the optional tail.
enum class Cola { Sigue, Completa, Falla };

// One flag line of the tail. The flag is written only when the keyword is one of the two;
// otherwise it keeps its default.
Cola LeeColaFlag(CFlujoTexto& f, int& linea, const char* con, const char* sin, uint8_t& flag) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return Cola::Falla;
  // The keyword has already been taken from the stream, so after Completa no other reader can try
  // it; the caller has to stop.
  if (clave != con && clave != sin) return Cola::Completa;
  flag = clave == con ? 1 : 0;
  return SaltaRestoLinea(f, linea, campo) ? Cola::Sigue : Cola::Falla;
}

Cola LeeColaEnvioOscilos(CFlujoTexto& f, int& linea, CAB_61850* p_cab) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return Cola::Falla;
  if (clave == "CONENVIOOSCILOS") {
    p_cab->envia_oscilos = 1;
    const bool bien = CogeSeparador(f, linea, campo) &&
                      LeeTextoPrc(f, p_cab->texto_envia_oscilos, linea, campo, MODO_SIGUIENTE_LINEA);
    return bien ? Cola::Sigue : Cola::Falla;
  }
  if (clave == "SINENVIOOSCILOS") {
    p_cab->envia_oscilos = 0;
    return SaltaRestoLinea(f, linea, campo) ? Cola::Sigue : Cola::Falla;
  }
  return Cola::Completa;
}

// Tabulated data: the count shares the keyword's line and the definitions follow, each read by
// LeeDatosTabuladosPrc, which restarts campo itself.
Cola LeeColaDatosTabulados(CFlujoTexto& f, int& linea, CAB_61850* p_cab) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return Cola::Falla;
  if (clave == "SINDATOSTABULADOS") {
    p_cab->con_datos_tabulados = 0;
    p_cab->num_datos_tabulados = 0;
    return SaltaRestoLinea(f, linea, campo) ? Cola::Sigue : Cola::Falla;
  }
  if (clave != "CONDATOSTABULADOS") return Cola::Completa;
  p_cab->con_datos_tabulados = 1;
  int32_t n = 0;
  if (!CogeSeparador(f, linea, campo) ||
      !LeeCampoEntero(f, n, 1, kMaxDatosTabulados, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return Cola::Falla;
  }
  p_cab->p_tablas_d_t = NuevoRegistro<TABLA_DT>(static_cast<std::size_t>(n));
  if (p_cab->p_tablas_d_t == nullptr) {
    ASERCION_TEXTO(false, "p_cab_61850->p_tablas_d_t != NULL");
    return Cola::Falla;
  }
  // Set before the definitions are read, because LiberaCabecera61850 uses it to free their
  // elements. If the third of four fails, the fourth still has a null p_elems from the zeroed
  // array, and freeing null does nothing.
  p_cab->num_datos_tabulados = n;
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeDatosTabuladosPrc(&p_cab->p_tablas_d_t[i], f, linea, campo)) return Cola::Falla;
  }
  return Cola::Sigue;
}

// "KEYWORD,value" with the value 0 to 255; any other keyword ends the header.
Cola LeeColaValor(CFlujoTexto& f, int& linea, const char* clave_esperada, int32_t& valor) {
  int campo = 1;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return Cola::Falla;
  if (clave != clave_esperada) return Cola::Completa;
  // The expected keyword with a bad value fails the whole header; only a different keyword ends it
  // quietly.
  const bool bien = CogeSeparador(f, linea, campo) && LeeCampoEntero(f, valor, 0, 255, linea, campo,
                                                                      MODO_SIGUIENTE_LINEA);
  return bien ? Cola::Sigue : Cola::Falla;
}

// The lines after the trees. The tail from the transformation-ratios line on
// may be left out: the first line that is none of its forms completes the
// header, and every later field keeps its default.
bool LeeRestoCabecera(CFlujoTexto& f, CAB_61850* p_cab, int& linea) {
  if (!LeeLineaRegistros(f, linea, "CONSUCESOS", "SINSUCESOS", p_cab->con_sucesos, p_cab->texto_sucesos) ||
      !LeeLineaRegistros(f, linea, "CONFALTAS", "SINFALTAS", p_cab->con_faltas, p_cab->texto_faltas)) {
    return false;
  }
  int campo = 1;
  if (!LeeCampoEntero(f, p_cab->num_mag_tipofalta, 0, kMaxNumeroPerfil, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, p_cab->num_mag_tipodisparo, 0, kMaxNumeroPerfil, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return false;
  }
  TextoEstado(-1, -1, Traduce("Carga Sucesos"));
  if (!LeeTiposSucesos(f, linea, p_cab)) return false;
  TextoEstado(-1, -1, Traduce("Carga Señales"));
  if (!LeeTiposSeniales(f, linea, p_cab) ||
      !LeeLineaRegistros(f, linea, "CONHISTORICOS", "SINHISTORICOS", p_cab->con_historicos,
                         p_cab->texto_historicos) ||
      !LeeOscilos(f, linea, p_cab) || !LeeLineaFlag(f, linea, "CONCONFIGURACION", p_cab->con_configuracion) ||
      !LeeLineaFlag(f, linea, "CONCURVADEUSUARIO", p_cab->con_curvadeusuario)) {
    return false;
  }

  // Each step runs only while the one before returned Sigue. If the line after "CONRELTRANSF" is
  // neither language form, cola becomes Completa, the remaining steps are skipped and the header
  // is accepted.
  Cola cola = LeeColaFlag(f, linea, "CONRELTRANSF", "SINRELTRANSF", p_cab->con_reltransf);
  if (cola == Cola::Sigue) cola = LeeColaFlag(f, linea, "CONIDIOMAS", "SINIDIOMAS", p_cab->con_idiomas);
  if (cola == Cola::Sigue) cola = LeeColaEnvioOscilos(f, linea, p_cab);
  if (cola == Cola::Sigue) cola = LeeColaDatosTabulados(f, linea, p_cab);
  if (cola == Cola::Sigue) {
    cola = LeeColaFlag(f, linea, "CONSINCROFASORES", "SINSINCROFASORES", p_cab->con_sincrofasores);
  }
  if (cola == Cola::Sigue) cola = LeeColaValor(f, linea, "HMICHARSUPPORT", p_cab->HmiCharSupport);
  if (cola == Cola::Sigue) cola = LeeColaValor(f, linea, "IEDRESETWAITMS", p_cab->ied_reset_wait_ms);
  if (cola == Cola::Falla) return false;
  // A 0 given in the file is replaced by 18, while 1 to 255 are kept as read.
  if (p_cab->ied_reset_wait_ms == 0) p_cab->ied_reset_wait_ms = kEsperaResetIedDefecto;
  return true;
}

}  // namespace

void PonOpcionesPorDefecto(OPCIONES_PERFIL* opciones) {
  if (opciones == nullptr) return;
  opciones->allow_config_upload = 1;
  opciones->UserSA_UniversalOffset = 2048;
  opciones->UserSD_UniversalOffset = 16384;
  opciones->accept_fileSET = 0;
}

bool LeeNombreYArbolesCabecera(CFlujoTexto& f, CAB_61850* p_cab, int& linea) {
  int campo = 1;
  if (!LeeTextoPrc(f, p_cab->nombre, linea, campo, MODO_SEPARADOR, Arroba::Almohadilla) ||
      !LeeCampoEntero(f, p_cab->n_tablas, 0, kMaxTablasAjustes, linea, campo, MODO_NADA)) {
    return false;
  }
  // Placed first so that it stands when the line ends after the number of tables.
  CopiaTextoCampo(p_cab->identificador, "*********");
  // The table count was read with MODO_NADA, so the character after it is still in the stream.
  // Past any blanks, a comma is consumed and gives 1, a line end or '#' gives 0, and anything else
  // or the end of the file gives -1.
  const int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  const bool bien = hay == 1 ? LeeTextoPrc(f, p_cab->identificador, linea, campo, MODO_SIGUIENTE_LINEA, Arroba::Ninguna)
                             : SaltaRestoLinea(f, linea, campo);
  if (!bien) return false;

  TextoEstado(-1, -1, Traduce("Carga Estado"));
  // Each root goes straight into the record, so if a later tree fails the earlier ones are still
  // reachable for LiberaCabecera61850.
  if (!LeeLineaArbol(f, linea, "GRUPOESTADO", "SINESTADO", p_cab->p_raiz_estado, LeeAgrEst)) return false;
  TextoEstado(-1, -1, Traduce("Carga Ajustes"));
  if (!LeeLineaArbol(f, linea, "GRUPOAJUSTES", "SINAJUSTES", p_cab->p_raiz_ajustes, LeeAgrupacionAjs)) return false;
  TextoEstado(-1, -1, Traduce("Carga Acciones"));
  return LeeLineaArbol(f, linea, "GRUPOACCIONES", "SINACCIONES", p_cab->p_raiz_acciones, LeeArbolAccionesPrc);
}

// Fills p_def from its own line and then one line for each element. On a bad field the message
// names the part that failed, and any p_elems already allocated stays in p_def for the owner to
// free.
bool LeeDatosTabuladosPrc(TABLA_DT* p_def, CFlujoTexto& f, int& linea, int& campo) {
  auto falla = [](const char* texto) {
    MensajeBox("%s", Traduce(texto));
    return false;
  };
  campo = 1;
  if (!LeeTextoPrc(f, p_def->acro_DT, linea, campo, MODO_SEPARADOR, Arroba::Ninguna) ||
      !LeeTextoTraducidoPrc(f, p_def->texto_DT, linea, campo, MODO_SEPARADOR)) {
    return falla(TEXTO_ENTORNO("texto datos tabulados?"));
  }
  if (!LeeCampoEntero(f, p_def->num_elems, 1, 255, linea, campo, MODO_SEPARADOR)) {
    // A rejected number must not stay as the element count, since p_elems has not been allocated
    // yet.
    p_def->num_elems = 0;
    return falla(TEXTO_ENTORNO("num_elems datos tabulados?"));
  }
  int32_t orden = 0;
  if (!LeeCampoEntero(f, orden, 0, p_def->num_elems - 1, linea, campo, MODO_SIGUIENTE_LINEA)) {
    return falla(TEXTO_ENTORNO("campo_orden_principal datos tabulados?"));
  }
  // The file counts fields from 0 and the record from 1: with 5 elements the file may say 0 to 4,
  // stored as 1 to 5.
  p_def->campo_orden_principal = orden + 1;
  p_def->p_elems = NuevoRegistro<ELEM_DT>(static_cast<std::size_t>(p_def->num_elems));
  if (p_def->p_elems == nullptr) {
    ASERCION_TEXTO(false, "p_tabla_dt->p_elems != NULL");
    return false;
  }
  for (int32_t i = 0; i < p_def->num_elems; ++i) {
    ELEM_DT& e = p_def->p_elems[i];
    campo = 1;
    if (!LeeTextoPrc(f, e.acro_elem_DT, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoTraducidoPrc(f, e.texto_corto, linea, campo, MODO_SEPARADOR)) {
      return falla(TEXTO_ENTORNO("texto corto dato tabulado?"));
    }
    if (!LeeTextoTraducidoPrc(f, e.texto_largo, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoPrc(f, e.texto_cuarto, linea, campo, MODO_SEPARADOR)) {
      return falla(TEXTO_ENTORNO("texto largo dato tabulado?"));
    }
    // A hyphen in the long text stands for a line break: "Fase-A" becomes two lines. This is done
    // after translation, so hyphens in the translated text break too.
    for (char* p = e.texto_largo; *p != '\0'; ++p) {
      if (*p == '-') *p = '\n';
    }
    if (!LeeCampoEntero(f, e.tipo, 0, 255, linea, campo, MODO_SIGUIENTE_LINEA)) {
      return falla(TEXTO_ENTORNO("tipo dato tabulado?"));
    }
    // Numbers 5 to 255 pass the range check above but are refused here with a message of their
    // own, so an accepted definition has types 0 to 4 only.
    if (e.tipo > 4) return falla(TEXTO_ENTORNO("tipo válido dato tabulado?"));
    // Seven units per character plus 12, counted in characters and not bytes so that accents do
    // not widen the column: 10 characters give 82.
    e.ancho = 7 * static_cast<int32_t>(platform::Utf8Length(e.texto_corto)) + 12;
  }
  p_def->ancho_columna0 = 30;
  p_def->campo_orden = p_def->campo_orden_principal;
  p_def->orden_ascendente = 1;
  return true;
}

// The caller owns the returned record and releases it with LiberaCabecera61850 followed by free,
// as LiberadorCabecera61850 does.
CAB_61850* LeeCabeceraPerfil(CFlujoTexto& f, UBICACION_BLOQUE bloque, const OPCIONES_PERFIL* opciones) {
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return nullptr;
  auto* p_cab = NuevoRegistro<CAB_61850>();
  if (p_cab == nullptr) {
    ASERCION_TEXTO(false, "p_cab_61850 != NULL");
    return nullptr;
  }
  if (opciones != nullptr) {
    p_cab->allow_config_upload = opciones->allow_config_upload;
    p_cab->UserSA_UniversalOffset = opciones->UserSA_UniversalOffset;
    p_cab->UserSD_UniversalOffset = opciones->UserSD_UniversalOffset;
    p_cab->accept_fileSET = opciones->accept_fileSET;
  } else {
    // Without options upload is off, unlike PonOpcionesPorDefecto, which sets it to 1; the other
    // three values agree.
    p_cab->allow_config_upload = 0;
    p_cab->UserSA_UniversalOffset = 2048;
    p_cab->UserSD_UniversalOffset = 16384;
    p_cab->accept_fileSET = 0;
  }
  p_cab->ied_reset_wait_ms = kEsperaResetIedDefecto;
  if (!LeeNombreYArbolesCabecera(f, p_cab, linea) || !LeeRestoCabecera(f, p_cab, linea)) {
    // The contents go first, since the pointers to them live in the record. This works on a
    // half-read record because the pointers not yet reached are still null.
    LiberaCabecera61850(p_cab);
    std::free(p_cab);
    return nullptr;
  }
  return p_cab;
}

CAB_61850* LeeCabeceraPerfil(const std::string& path, UBICACION_BLOQUE bloque, const OPCIONES_PERFIL* opciones) {
  CFlujoTexto f;
  if (!f.Abre(path)) return nullptr;
  return LeeCabeceraPerfil(f, bloque, opciones);
}

// Pointers are nulled after freeing, so a second call does not free the same memory twice. The
// counts keep their values and must not be used as bounds afterwards.
void LiberaCabecera61850(CAB_61850* p_cab) {
  if (p_cab == nullptr) return;
  LiberaArbolEstadoPrc(p_cab->p_raiz_estado);
  LiberaArbolAjustesPrc(p_cab->p_raiz_ajustes);
  LiberaArbolAccionesPrc(p_cab->p_raiz_acciones);
  p_cab->p_raiz_estado = nullptr;
  p_cab->p_raiz_ajustes = nullptr;
  p_cab->p_raiz_acciones = nullptr;
  std::free(p_cab->p_tipos_sucesos);
  std::free(p_cab->p_pares_tipos_seniales);
  std::free(p_cab->p_lista_tipos_seniales);
  p_cab->p_tipos_sucesos = nullptr;
  p_cab->p_pares_tipos_seniales = nullptr;
  p_cab->p_lista_tipos_seniales = nullptr;
  if (p_cab->p_tablas_d_t != nullptr) {
    for (int32_t i = 0; i < p_cab->num_datos_tabulados; ++i) std::free(p_cab->p_tablas_d_t[i].p_elems);
    std::free(p_cab->p_tablas_d_t);
    p_cab->p_tablas_d_t = nullptr;
  }
}
