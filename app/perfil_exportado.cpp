/*
 * Writes a device's settings, measurements and states as text tables: an ids file for KVE and XUM
 * devices, an xls annex for HAZ and PUQ ones. Section functions walk the device's trees or record
 * arrays and append rows to one shared UTF-8 string, with Describe supplying the protocol's view
 * of an acronym where a format needs it. The annex sorts its states and settings first, because
 * rows for unnamed positions come from comparing neighbours. EscribeExportacion then converts the
 * whole string, lets the protocol object append its events, and replaces the file in one step.
 */
#include "app/perfil_exportado.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <tuple>
#include <vector>

#include "comms/sesiones.h"
#include "core/CPath.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "model/info_adic.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/recursos.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/texto_info_ajuste.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "platform/text_encoding.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "sessions/preguntas_dispositivo.h"
#include "views/records/filas_registros.h"
#include "views/settings/filas_ajustes.h"
#include "platform/replace_destination.h"

namespace {

// Remote data kinds of a protocol description that change a row.
constexpr int32_t kDescBool = 1;
constexpr int32_t kDescOpciones = 4;
constexpr int32_t kDescBits = 5;
constexpr int32_t kDescCadena = 6;
constexpr int32_t kDescMascaraSuceso = 8;

// The kinds the remote data table describes; the others leave the type,
// size and number empty rather than stop the listing with a message.
bool EsTipoDatoRemotoConocido(int32_t clase) { return (clase >= 1 && clase <= 8) || clase == 16; }

// Null when the device has no session or the session has no internal part.
SESION_INT* SesionInt(const LOGICAL_DEVICE* p_LD) {
  return p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

struct Descripcion {
  DESC_AJUSTE_P30 d{};
  int32_t byte = -1;
  int32_t bit = -1;
};

// The protocol description of a setting or state, with its byte and bit
// position (-1 when the profile has none).
Descripcion Describe(const LOGICAL_DEVICE* p_LD, const char* acro) {
  // The description starts zeroed and the positions at -1, so a field the lookups do not fill has
  // a known value. A missing description is reported.
  Descripcion r;
  SESION_INT* ses = SesionInt(p_LD);
  const bool hay = GetDeviceTipoDatoAjuste(&r.d, acro, p_LD->clave_LD, ses);
  ASERCION_TEXTO(hay, "GetDeviceTipoDatoAjuste");
  ObtenTamanioAjusteProcome(&r.d, &r.byte, &r.bit, acro, p_LD->clave_LD, ses);
  return r;
}

// n must not be negative: the cast would turn it into an enormous length.
std::string Almohadillas(int n) { return std::string(static_cast<std::size_t>(n), '#') + "\n"; }

// A setting without tables, or one not tied to a device, counts as a single table.
int32_t NumTablas(const NODO_AJUSTE* a) { return a->tiene_tablas && a->p_LD != nullptr ? a->p_LD->n_tablas : 1; }

// Channel acronyms are listed twice, once per unit.
struct Variante {
  const char* sufijo;
  const char* unidad;
};
constexpr Variante kVariantesCanal[] = {{"_A", "UNID_AMPERIOS"}, {"_V", "UNID_VOLTIOS"}};

// Calls fila once with the names as given, or twice for a channel: acronym "X" becomes "X_A" in
// UNID_AMPERIOS, then "X_V" in UNID_VOLTIOS, and the unit passed in is ignored. The callers count
// identifiers inside fila, so a channel takes two of them.
template <typename Fila>
void PorVariante(bool doble, const std::string& acro, const std::string& unidad, Fila fila) {
  if (!doble) {
    fila(acro, unidad);
    return;
  }
  for (const Variante& v : kVariantesCanal) fila(acro + v.sufijo, std::string(v.unidad));
}

// ---- KVE ------------------------------------------------------------------

void AjustesUnidades(LOGICAL_DEVICE* p_LD, std::string* s) {
  *s += "[AJUSTES]\n";
  *s += Formato("%-48s,%-7s,%-25s,%-25s,%-5s,%-6s,%s\n", "# Nombre", " Ident", " Tipo", " Unidades", "  Tam",
                " NºTabs", " Texto");
  *s += Almohadillas(162);
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  // Goes up only when a row is written, so skipped settings leave no hole in the numbering.
  int ident = 0;
  for (int32_t i = 0; raiz != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR e = ObtenElemAgrAju(raiz, i);
    // The group's list can hold other kinds of element; e.p may be cast to a setting only after
    // this test.
    if (e.tipo != D_AJUSTE) continue;
    const NODO_AJUSTE* a = static_cast<const NODO_AJUSTE*>(e.p);
    std::string tipo;
    int32_t tam = 0;
    if (!DameTipoYTamanioAjuste(tipo, &tam, a) || tam <= 0) continue;
    std::string unidad;
    DameTextoUnidadAjuste(unidad, a);
    const std::string ruta = DameRutaAjuste(a, false);
    const std::string acro = Campo(a->acro_aju);
    PorVariante(EsAcronimoDeCanal(acro.c_str()), acro, unidad, [&](const std::string& nombre, const std::string& u) {
      *s += Formato("%-48s, 0x%04x, %-24s, %-24s, %4d, %6d, %s\n", nombre.c_str(), ident++, tipo.c_str(), u.c_str(),
                    tam, NumTablas(a), ruta.c_str());
    });
  }
  *s += "\n\n";
}

// Calls accion for the states in the root group's list, in list order, passing over elements of
// other kinds. A device without a state tree gives no calls, so the section keeps just its
// heading.
template <typename Accion>
void PorEstado(LOGICAL_DEVICE* p_LD, Accion accion) {
  GRUPO_ESTADO* raiz = p_LD->p_grp_est;
  for (int32_t i = 0; raiz != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR e = ObtenElemAgrEst(raiz, i);
    if (e.tipo == D_ESTADO) accion(static_cast<NODO_ESTADO*>(e.p));
  }
}

void MedidasKVE(LOGICAL_DEVICE* p_LD, std::string* s) {
  *s += "[MEDIDAS]\n";
  *s += Formato("%-48s,%-7s,%-25s,%-25s,%s,%s\n", "# Nombre", " Ident", " Tipo", " Unidades", "  F.esc", " Texto");
  *s += Almohadillas(162);
  // Each section numbers its rows from 0, so an identifier means something only together with its
  // section.
  int ident = 0;
  PorEstado(p_LD, [&](NODO_ESTADO* est) {
    std::string tipo;
    if (!DameTipoDatoEstado(tipo, est)) return;
    std::string unidad;
    DameTextoUnidadEstado(unidad, est);
    const std::string ruta = DameRutaEstado(est, false);
    const std::string acro = Campo(est->acro_est);
    // The test for a channel differs from that of the settings: here it is the acronym of a
    // channel's modulus or angle that is doubled.
    PorVariante(EsAcronimoModAngCanal(acro.c_str()), acro, unidad, [&](const std::string& nombre, const std::string& u) {
      *s += Formato("%-48s, 0x%04x, %-24s, %-24s, %f, %s\n", nombre.c_str(), ident++, tipo.c_str(), u.c_str(), 1.0,
                    ruta.c_str());
    });
  });
  *s += "\n\n";
}

void EstadosKVE(LOGICAL_DEVICE* p_LD, std::string* s) {
  *s += "[ESTADOS]\n";
  *s += Formato("%-48s,%-7s,%s\n", "# Nombre", " Ident", " Texto");
  *s += Almohadillas(162);
  int ident = 0;
  PorEstado(p_LD, [&](NODO_ESTADO* est) {
    if (!EsEstadoDiscreto(est)) return;
    const std::string ruta = DameRutaEstado(est, false);
    const std::string acro = Campo(est->acro_est);
    // This section has no unit column, so the unit goes in empty and the row ignores it.
    PorVariante(EsAcronimoModAngCanal(acro.c_str()), acro, std::string(), [&](const std::string& nombre, const std::string&) {
      *s += Formato("%-48s, 0x%04x, %s\n", nombre.c_str(), ident++, ruta.c_str());
    });
  });
  *s += "\n\n";
}

// ---- XUM ------------------------------------------------------------------

std::string SinAlmohadillas(std::string texto) {
  // In the ids file '#' starts the heading and rule lines, so a path is written without it: "a#b"
  // comes out as "a@b".
  for (char& c : texto) {
    if (c == '#') c = '@';
  }
  return texto;
}

// Prefers the path found for the equipment's identifier and falls back to the one stored in the
// equipment. The result is empty when there is no session or the device's key is not among its
// equipment.
std::string PerfilDelModelo(const LOGICAL_DEVICE* p_LD) {
  const SESION_INT* ses = SesionInt(p_LD);
  const PAR_EQ* e = ses != nullptr ? BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos) : nullptr;
  if (e == nullptr) return {};
  const char* perfil = ObtenPathPerfilProc(e->identificador);
  return SinAlmohadillas(perfil != nullptr ? perfil : e->path_prp);
}

void AjustesXUM(LOGICAL_DEVICE* p_LD, std::string* s) {
  *s += "[AJUSTES]\n";
  *s += Formato("%-60s, %-6s,%-17s,%-20s,%6s,%-9s,%-33s,%-8s,%61s,  %-3s,%-3s,%-3s\n", "# Nombre", "Ident", " TipoT",
                " Unidades", "  Tam", "   NºTabs", " AcronimoTxt", "TipoN",
                "                                      Información Adicional", "Cto", "Grp", "Ord");
  *s += Almohadillas(245);
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  int ident = 0;
  // Event masks get no row of their own: they are counted here and joined in one IAJSMSUCESO row
  // at the end, sized in bytes at eight masks each, so 64 masks give a size of 8. They take no
  // identifier in the loop, and the joined row uses the next free one.
  int mascaras = 0;
  for (int32_t i = 0; raiz != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR e = ObtenElemAgrAju(raiz, i);
    if (e.tipo != D_AJUSTE) continue;
    NODO_AJUSTE* a = static_cast<NODO_AJUSTE*>(e.p);
    const Descripcion d = Describe(p_LD, a->acro_aju);
    const int32_t clase = d.d.IDTipoDatoRemoto;
    if (clase == kDescMascaraSuceso) {
      ++mascaras;
      continue;
    }
    std::string tipo;
    int32_t tam = 0;
    int32_t numero = 0;
    // The type, size and number start from the remote data table and are then corrected by the
    // tests below. Their order matters, as a later test overwrites what an earlier one set.
    if (EsTipoDatoRemotoConocido(clase)) {
      DESC_DATO_REMOTO remoto;
      remoto.IDTipoDatoRemoto = clase;
      // snprintf cuts the text to the room of the destination and ends it with a NUL, whatever the
      // length of the source.
      std::snprintf(remoto.texto, sizeof remoto.texto, "%s", d.d.texto);
      DameTipoDatoRemoto(tipo, &tam, &numero, a, remoto);
    }
    // For a boolean, the number column carries the setting's own type instead of the table's
    // number.
    if (clase == kDescBool) numero = a->tipo_aj;
    if (clase == kDescCadena) tam = d.d.tamanio_remoto;
    // LED settings are written as byte arrays whatever their remote kind, with the size the
    // protocol gives.
    if (a->tipo_aj == DEDS || a->tipo_aj == DSDSLEDS) {
      tipo = "TIPOUCHAR";
      numero = 55;
      tam = d.d.tamanio_remoto;
    }
    // Sizes of bit fields are written in bits: a remote size of 4 becomes 32. Being last, this
    // also holds for an LED setting whose remote kind is a bit field.
    if (clase == kDescBits) tam = d.d.tamanio_remoto * 8;
    std::string unidad;
    DameTextoUnidadAjuste(unidad, a);
    *s += Formato("%-60s, 0x%04x, %-16s, %-19s, %5d, %8d, %32s, %7d, %60s, |%03d,%03d,%03d,", Campo(a->acro_aju).c_str(),
                  ident++, tipo.c_str(), unidad.c_str(), tam, NumTablas(a), Campo(a->texto_prf).c_str(), numero,
                  TextoLimitesAjuste(a).c_str(), d.d.conjunto, d.d.grupo, d.d.orden);
    // Only bit fields have a fourth position number, the bit index, so such a row ends like
    // "|001,002,003,005,| " and the others like "|001,002,003,| ".
    if (clase == kDescBits) *s += Formato("%03d,", d.d.ind_bit);
    *s += "| \n";
  }
  if (mascaras > 0) {
    *s += Formato("%-60s, 0x%04x, %-16s, %-19s, %5d, %8d, %32s, %7d, %60s, |%03d,%03d,%03d,000,| \n", "IAJSMSUCESO",
                  ident, "TIPOMASCARA", "UNID_NULA", mascaras / 8, 1, "X", 55, "X", 255, 255, 255);
  }
  *s += "\n\n";
}

void MedidasXUM(LOGICAL_DEVICE* p_LD, std::string* s) {
  *s += "[MEDIDAS]\n";
  *s += Formato("%-20s,%-7s,%-17s,%-17s,%9s, %-24s, %-6s, %-6s\n", "# Nombre", " Ident", "TipoT", "Unidades", "Factor",
                " AcroTexto", "byte", "bit");
  *s += Almohadillas(162);
  int ident = 0;
  PorEstado(p_LD, [&](NODO_ESTADO* est) {
    // Discrete states belong to the next section; dates and enumerated texts are left out because
    // the rows here are all written as TIPOFLOAT.
    if (EsEstadoDiscreto(est) || est->tipo_est == EFECHA_HORA || est->tipo_est == EENTERO_ENUM_TEXTO) return;
    // The factor is read only from a float state that has additional data; for the rest the column
    // stays blank, which is not the same as a factor of 0 or 1.
    const std::string factor = est->tipo_est == EFLOAT && est->inf_adic.p != nullptr
                                   ? Formato("%6f", static_cast<double>(est->inf_adic.p_adic_EFloat->factor))
                                   : std::string();
    const Descripcion d = Describe(p_LD, est->acro_est);
    *s += Formato("%-20s, 0x%04x, %-16s, %-16s, %9s, %-24s,|%5d, %3d, |\n", Campo(est->acro_est).c_str(), ident++,
                  "TIPOFLOAT", Campo(est->acro_Unids_data_est).c_str(), factor.c_str(), Campo(est->texto).c_str(),
                  d.byte, d.bit);
  });
  *s += "\n\n";
}

void EstadosXUM(LOGICAL_DEVICE* p_LD, std::string* s) {
  *s += "[ESTADOS]\n";
  *s += Formato("%-40s,%-7s,%-60s, %-6s, %-6s\n", "# Nombre", " Ident", "AcroTexto", "byte", "bit");
  *s += Almohadillas(162);
  int ident = 0;
  PorEstado(p_LD, [&](NODO_ESTADO* est) {
    if (!EsEstadoDiscreto(est)) return;
    const Descripcion d = Describe(p_LD, est->acro_est);
    const std::string acro = Campo(est->acro_est);
    const std::string texto = Campo(est->texto);
    // Rows of one state share its text, byte and bit; only the name and the identifier change
    // between them.
    const auto fila = [&](const std::string& nombre) {
      *s += Formato("%-40s, 0x%04x, %-60s, |%5d, %3d, |\n", nombre.c_str(), ident++, texto.c_str(), d.byte, d.bit);
    };
    fila(acro);
    // Other discrete states are done with the single row just written.
    if (d.d.IDTipoDatoRemoto != kDescOpciones) return;
    // Stays 0 when the parameters do not begin with a number; that is reported below and adds no
    // rows.
    int num_ops = 0;
    std::sscanf(d.d.parametros, "%d,", &num_ops);
    ASERCION_TEXTO(num_ops >= 2, "num_ops >= 2");
    // The option texts come from the profile: a count past its own room is
    // taken as bad, not listed.
    if (num_ops > static_cast<int>(sizeof d.d.parametros)) return;
    // The first option is the row already written under the bare acronym. With parameters starting
    // "3," the state "X" gives X, X2 and X3, with three consecutive identifiers.
    for (int k = 2; k <= num_ops; ++k) fila(acro + std::to_string(k));
  });
  *s += "\n\n";
}

// ---- HAZ and PUQ annex ------------------------------------------------------

// A title row and the line under it: the same characters of the header, one
// mark each, tabs kept.
std::string Subraya(const std::string& cabecera, char marca) {
  std::string linea;
  for (char c : cabecera) {
    // Compared as unsigned, since a plain char may be negative for bytes above 127. "Nº" is the
    // bytes 4E C2 BA; BA masked with C0 is 80, a continuation byte, so two marks are written for
    // three bytes.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\t' || c == '\n') {
      linea += c;
    } else if ((b & 0xC0) != 0x80) {  // one mark per character, not per UTF-8 byte
      linea += marca;
    }
  }
  return linea;
}

// The title already ends in a line break, which Subraya copies, so the extra one leaves an empty
// line before the table.
void Titulo(const char* titulo, std::string* s) {
  const std::string t = Formato("\t%s\n", titulo);
  *s += t + Subraya(t, '=') + "\n";
}

// A text file holds no NUL: an empty letter field is a blank.
char Letra(char c) { return c != '\0' ? c : ' '; }

// The same number in hexadecimal and decimal: 26 gives "001a-00026" and a tab. A negative number
// would spread to eight hexadecimal digits, so a caller with -1 for "none" has to deal with it
// first, as the related signal column does.
std::string Numero(int32_t n) { return Formato("%04x-%05d\t", static_cast<unsigned>(n), static_cast<int>(n)); }

// The selection row of that kind (0 signal, 1 magnitude) and universal number.
const FILA_SENIAL* FilaSeleccion(const LOGICAL_DEVICE* p_LD, int32_t tipo, int32_t num_univ) {
  // Returns the first match, as a pointer into the device's own array, valid only while that array
  // is. A missing row is reported and comes back as null, which AcronimoYTexto accepts.
  for (int32_t i = 0; p_LD->p_s_m != nullptr && i < p_LD->num_s_m; ++i) {
    const FILA_SENIAL& f = p_LD->p_s_m[i];
    if (f.tipo == tipo && f.num_univ == num_univ) return &f;
  }
  ASERCION_TEXTO(false, "p_fila != NULL");
  return nullptr;
}

// Acronym and "group\text" of a selection row, each ended by a tab: the
// group is that of its state, as the signals list shows it.
std::string AcronimoYTexto(const LOGICAL_DEVICE* p_LD, const FILA_SENIAL* f) {
  // Without a row both cells are still written, with a bare backslash in the second, so that the
  // columns after them do not shift.
  if (f == nullptr) return "\t\\\t";
  // The group text is filled in on a copy, so exporting does not alter the device's selection
  // list.
  FILA_SENIAL fila = *f;
  PonTextoFilaSeleccionEstado(&fila, p_LD);
  return Formato("%s\t%s\\%s\t", Campo(fila.acronimo).c_str(), Campo(fila.texto_estado).c_str(),
                 Campo(fila.texto).c_str());
}

void CabeceraXls(const LOGICAL_DEVICE* p_LD, std::time_t ahora, std::string* s) {
  // localtime_r fills this local structure instead of the buffer localtime shares between its
  // callers.
  std::tm local{};
  localtime_r(&ahora, &local);
  char fecha[64] = {};
  std::strftime(fecha, sizeof fecha, "%d/%m/%y %H:%M:%S", &local);
  *s += Formato("%s\n\n", fecha);
  *s += "\tPERFIL PROCOME 3.0,ANEXO PARA EL MODELO:\n";
  *s += Formato("\t%s\n\n", PerfilDelModelo(p_LD).c_str());
  *s += "Contenido:\n1-Señales\n2-Magnitudes\n3-Estado\n4-Ajustes\n5-Sucesos\n\n";
}

// The position in this table is the class letter: index 0 is A, 11 is L (LED_FIS) and 25 is Z. The
// legend under the signals table is printed from it, so moving an entry changes the meaning given
// to the letters in the rows.
constexpr const char* kTiposSenial[26] = {
    "SAL_PROT_ARR",    "BOTON",          "SEN_CONF_US",        "SAL_PROT_DISP",   "ENT_DIG_FIS",
    "ENT_DIG_VIRT",    "SAL_DIG_VIRT",   "HAB_MOD",            "SEN_DISP_ENMASC", "COMANDO_DE_HAB",
    "COMANDO_DE_REP",  "LED_FIS",        "CTRL_INTER",         "TABLA_AJUSTES",   "ORD_MANDO",
    "SAL_PROT_GEN",    "ENT_LOG_PROT",   "UNIT_XXX_ENABLED",   "SAL_DIG_FIS",     "AUTOMATONS",
    "UNID_SEN_SIN",    "VALZ_ENT_DIG",   "BLQ_HARM_DETEC_SAT", "OTRAS_SENIALES",  "ALARM_Y_ERR_SENIAL",
    "SENIAL_NULA"};

void SenialesXls(const LOGICAL_DEVICE* p_LD, std::string* s) {
  Titulo("SEÑALES (señales digitales)", s);
  const std::string cabecera =
      "Nº SEÑAL PART.\tNº SEÑAL UNIV.\tNº señal relacionada\tTipo señal\tSeñal conectada a la entrada (S/N)\t"
      "Nivel o pulso (N/P)\tACRONIMO\tTEXTO\t\n";
  *s += cabecera + Subraya(cabecera, '*');
  // A missing array counts as empty: the title, headings and legend are written all the same.
  for (int32_t i = 0; p_LD->p_rec_sens != nullptr && i < p_LD->n_rec_sens; ++i) {
    const REC_SEN& r = p_LD->p_rec_sens[i];
    *s += Numero(r.num_sen_part) + Numero(r.num_sen_univ);
    *s += r.num_rel_1 == -1 ? std::string(" \t") : Numero(r.num_rel_1);
    *s += Formato("%c\t%c\t%c\t", Letra(r.clase_sen), Letra(r.conect_sen), Letra(r.nivel_pulso));
    *s += AcronimoYTexto(p_LD, FilaSeleccion(p_LD, 0, r.num_sen_univ)) + "\n";
  }
  *s += "\n\t\t\tSignificado:\n";
  for (int i = 0; i < 26; ++i) *s += Formato("\t\t\t%c:%s\n", 'A' + i, kTiposSenial[i]);
  *s += "\n\n";
}

void MagnitudesXls(const LOGICAL_DEVICE* p_LD, std::string* s) {
  Titulo("MAGNITUDES (señales analógicas)", s);
  const std::string cabecera =
      "Nº MAG. PART.\tNº MAG. UNIV.\tTipo magnitud\tUNIDADES\tFactor\tMod/Arg\tFase\tDecimales\tInf.Adic\tACRONIMO\t"
      "TEXTO\t\n";
  *s += cabecera + Subraya(cabecera, '=');
  for (int32_t i = 0; p_LD->p_rec_mags != nullptr && i < p_LD->n_rec_mags; ++i) {
    const REC_MAG& m = p_LD->p_rec_mags[i];
    // Decides both the type cell and the additional information cell, so a row called DWORD
    // ENUMERADO always has options to list. An integer whose count is positive but whose option
    // array is null is written as a plain DWORD.
    const bool con_opciones = m.tipo_mag == MENTERO && m.num_ops > 0 && m.p_ops != nullptr;
    *s += Numero(m.num_part) + Numero(m.num_univ);
    if (m.tipo_mag == MFLOAT) {
      *s += "FLOAT\t";
    } else if (m.tipo_mag == MENTERO) {
      *s += con_opciones ? "DWORD ENUMERADO\t" : "DWORD\t";
    } else {
      // An unexpected kind is reported, and its cell is left empty so that the rest of the row
      // keeps its columns.
      ASERCION_TEXTO(false, "FALSE");
      *s += "\t";
    }
    *s += Formato("%s\t%0.6f\t%c\t%c\t%d\t", Campo(m.unidades).c_str(), static_cast<double>(m.factor),
                  Letra(m.mod_arg), Letra(m.fase), m.num_decs);
    if (con_opciones) {
      // Options are written as "0=A, 1=B, ", with the separator also after the last one.
      for (int32_t k = 0; k < m.num_ops; ++k) *s += Formato("%d=%s, ", m.p_ops[k].valor, Campo(m.p_ops[k].texto).c_str());
    } else {
      *s += " ";
    }
    *s += '\t';
    *s += AcronimoYTexto(p_LD, FilaSeleccion(p_LD, 1, m.num_univ));
    *s += '\n';
  }
  *s += "\n\n";
}

// The size goes into two of the names, in different measures: a bit string of 4 bytes is
// BS32ARRAY, in bits, while a text of 20 bytes is OS820ASCII, in bytes. The product is made in 64
// bits so that it cannot overflow. A kind not listed gives an empty cell.
std::string TipoDatoEstadoXls(const DESC_AJUSTE_P30& d) {
  switch (d.IDTipoDatoRemoto) {
    case ID_BOL: return "BOL";
    case ID_UI8: return "UI8";
    case ID_UI16: return "UI16";
    case ID_R32IEEESTD754: return "R32IEESTD754";
    case ID_BSARRAY: return Formato("BS%dARRAY", static_cast<int>(static_cast<int64_t>(d.tamanio_remoto) * 8));
    case ID_OS8ASCII: return Formato("OS8%dASCII", static_cast<int>(d.tamanio_remoto));
    case ID_CP24HMS: return "ID_CP24HMS";
    case ID_CP56TIME2A: return "CP56Time2a";
    case ID_INT: return "INT32";
    default: return {};
  }
}

// Holds the description next to its state, so that sorting and the search for gaps do not look it
// up again.
struct EstadoXls {
  NODO_ESTADO* est;
  Descripcion d;
};

void EstadosXls(LOGICAL_DEVICE* p_LD, std::string* s) {
  Titulo("ESTADO", s);
  const std::string cabecera = "ACRONIMO\tNº SEÑAL A/D PARTICULAR\tTEXTO\tTIPO\tBYTE\tBIT\tTAMANIO\tUNIDADES\t\n";
  *s += cabecera + Subraya(cabecera, '*');
  std::vector<EstadoXls> estados;
  // Counted while collecting, because the total is printed in the second gap, before most of the
  // signals may have been listed.
  int num_sa = 0;
  PorEstado(p_LD, [&](NODO_ESTADO* est) {
    estados.push_back({est, Describe(p_LD, est->acro_est)});
    if (est->num_senial_SA != -1) ++num_sa;
  });
  // Orders by byte, then by bit. States without a position have -1 in both and come first.
  const auto posicion = [](const EstadoXls& e) { return std::make_pair(e.d.byte, e.d.bit); };
  std::stable_sort(estados.begin(), estados.end(),
                   [&](const EstadoXls& x, const EstadoXls& y) { return posicion(x) < posicion(y); });
  // Counts the gaps met so far; what a gap is taken to contain depends only on this order, not on
  // its size.
  int huecos = 0;
  // Rows are compared with the one before, which works only because the list is sorted. A state of
  // 2 bytes at byte 10 followed by one at byte 16 leaves a gap from 12 of 4 bytes. States that
  // share a byte give no gap, since the next one starts before the previous one ends.
  for (std::size_t i = 0; i < estados.size(); ++i) {
    const EstadoXls& e = estados[i];
    if (i > 0) {
      const EstadoXls& previo = estados[i - 1];
      ASERCION_TEXTO(posicion(previo) != posicion(e), "posicion anterior != posicion");
      // The device keeps its alarm word, then the analog signals, each after
      // its number, in the gaps between the listed states.
      const int32_t inicio = previo.d.byte + previo.d.d.tamanio_remoto;
      if (e.d.byte > inicio) {
        // The alarm word is expected to fill the first gap exactly, hence the check for 4 bytes.
        const int32_t hueco = e.d.byte - inicio;
        if (huecos == 0) {
          ASERCION_TEXTO(hueco == 4, "hueco == 4");
          *s += Formato("--------------\t--------------\tALARMAS\tBS32ARRAY\t%d\t0\t%d\n", inicio, hueco);
        } else if (huecos == 1) {
          *s += Formato("--------------\t--------------\tNúmero SAs,\"%04x\"\tUI16\t%d\t0\t%d\n", num_sa, inicio, 2);
          *s += Formato("--------------\t--------------\tnº de la SA siguiente,\"%04x\"\tUI16\t%d\t0\t%d\n",
                        static_cast<unsigned>(e.est->num_senial_SA), inicio + 2, 2);
        } else {
          *s += Formato("--------------\t--------------\tnº de la SA siguiente,\"%04x\"\tUI16\t%d\t0\t%d\n",
                        static_cast<unsigned>(e.est->num_senial_SA), inicio, 2);
        }
        // Goes up once per gap, not per row: the second gap writes two rows, the total at its
        // start and the next signal's number 2 bytes further on.
        ++huecos;
      }
    }
    *s += Campo(e.est->acro_est) + "\t";
    // -1 means that the state has no number of that kind. The analog number wins when both are
    // set: 26 is written as "SA=0X001A(00026)".
    if (e.est->num_senial_SA != -1) {
      *s += Formato("SA=0X%04X(%05d)\t", static_cast<unsigned>(e.est->num_senial_SA), e.est->num_senial_SA);
    } else if (e.est->num_senial_SD != -1) {
      *s += Formato("SD=0X%04X(%05d)\t", static_cast<unsigned>(e.est->num_senial_SD), e.est->num_senial_SD);
    } else {
      *s += "--------------\t";
    }
    std::string unidades;
    DameTextoUnidadesEstado(unidades, e.est);
    *s += Formato("%s\t%s\t%d\t%d\t%d\t%s\t\n", DamePathEstado(e.est).c_str(), TipoDatoEstadoXls(e.d.d).c_str(),
                  e.d.byte, e.d.bit, e.d.d.tamanio_remoto, unidades.c_str());
  }
  *s += "\n\n";
}

// Pairs a setting with its description for the sort and for the comparison of neighbours; the byte
// and bit that Describe also finds are dropped.
struct AjusteXls {
  NODO_AJUSTE* a;
  DESC_AJUSTE_P30 d;
};

// Compares set, group, unit and order first, then the bit index and the event text, which tell
// apart settings packed into the same position. Two settings equal in all six are reported by
// AjustesXls.
std::tuple<int, int, int, int, int32_t, std::string> ClaveAjuste(const AjusteXls& x) {
  return {x.d.conjunto, x.d.grupo, x.d.unidad, x.d.orden, x.d.ind_bit, Campo(x.d.texto_suceso)};
}

// The limits column: the option lists of magnitudes and signals are the
// device's own, named by their class letters.
std::string LimitesXls(NODO_AJUSTE* a) {
  // The setting's type says which of the additional data pointers may be read. Without that data,
  // the setting falls through to the general text.
  if (a->tipo_aj == DDWORDENUM_MED && a->inf_adic.p_adic_dword_enum_Med != nullptr) {
    const ADIC_ENUM_MED* m = a->inf_adic.p_adic_dword_enum_Med;
    return Formato("Rango: magnitudes de tipo %s, %d opciones", Campo(m->clases).c_str(), m->num_ops);
  }
  if (a->tipo_aj == DDWORDENUM_SEN && a->inf_adic.p_adic_dword_enum_Sen != nullptr) {
    const ADIC_ENUM_SEN* m = a->inf_adic.p_adic_dword_enum_Sen;
    return Formato("Rango: señales de tipo %s, %d opciones", Campo(m->clases_2).c_str(), m->num_ops);
  }
  return TextoInfoAjuste(a, 0);
}

void AjustesXls(LOGICAL_DEVICE* p_LD, std::string* s) {
  Titulo("AJUSTES", s);
  const std::string cabecera =
      "ACRONIMO\tTeXTO\t1T\tTIPO\tTAM\tCto\tGrp\tUni\tOrd\tBit(s)\tUNIDADES\tINFORMACION ADICIONAL\t\n";
  *s += cabecera + Subraya(cabecera, '*');
  std::vector<AjusteXls> ajustes;
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  for (int32_t i = 0; raiz != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR e = ObtenElemAgrAju(raiz, i);
    if (e.tipo != D_AJUSTE) continue;
    NODO_AJUSTE* a = static_cast<NODO_AJUSTE*>(e.p);
    ajustes.push_back({a, Describe(p_LD, a->acro_aju).d});
  }
  // The tree's order is not that of the protocol; sorting by key puts the positions of a set,
  // group and unit side by side, as the search for skipped orders below requires.
  std::stable_sort(ajustes.begin(), ajustes.end(),
                   [](const AjusteXls& x, const AjusteXls& y) { return ClaveAjuste(x) < ClaveAjuste(y); });
  SESION_INT* ses = SesionInt(p_LD);
  for (std::size_t i = 0; i < ajustes.size(); ++i) {
    const AjusteXls& x = ajustes[i];
    // "X" marks a setting with one table only. Rows for skipped positions take the mark of the
    // setting that follows them.
    const char* una_tabla = x.a->tiene_tablas ? " " : "X";
    if (i > 0) {
      const AjusteXls& previo = ajustes[i - 1];
      ASERCION_TEXTO(ClaveAjuste(previo) != ClaveAjuste(x), "clave anterior != clave");
      // The positions of a set group that no setting of the tree names.
      if (previo.d.conjunto == x.d.conjunto && previo.d.grupo == x.d.grupo && previo.d.unidad == x.d.unidad) {
        // Orders 3 and 6 in the same set, group and unit give filler rows for 4 and 5. Settings
        // that share an order, or follow directly, give none. Orders before the first setting of a
        // group or after its last are not looked for.
        for (int orden = previo.d.orden + 1; orden < x.d.orden; ++orden) {
          // No setting names this position, so its size is looked up by position; a negative
          // answer means none was found and 2 is written.
          int32_t tam = GetDeviceBuscaConversionSuceso(x.d.conjunto, x.d.grupo, x.d.unidad, orden, p_LD->clave_LD, ses);
          if (tam < 0) tam = 2;
          *s += Formato("--------------\t--------------\t%s\t--------------\t%d\t%d\t%d\t%d\t%d\t--------------\t"
                        "--------------\t--------------\t\n",
                        una_tabla, tam, x.d.conjunto, x.d.grupo, x.d.unidad, orden);
        }
      }
    }
    *s += Formato("%s\t%s\t%s\t%s\t%d\t%03u\t%03u\t%03u\t%03u\t", Campo(x.a->acro_aju).c_str(),
                  DamePathAjuste(x.a).c_str(), una_tabla, Campo(x.d.texto).c_str(), x.d.tamanio_remoto,
                  unsigned{x.d.conjunto}, unsigned{x.d.grupo}, unsigned{x.d.unidad}, unsigned{x.d.orden});
    // The event text, when there is one, takes the place of the bit index in this column.
    const std::string bit = Campo(x.d.texto_suceso);
    *s += bit.empty() ? Formato("%03u\t", static_cast<unsigned>(x.d.ind_bit)) : bit + "\t";
    *s += Formato("%s\t%s\t\n", TextoInfoAdicionalAjuste(x.a).c_str(), LimitesXls(x.a).c_str());
  }
  *s += "\n\n";
}

// A Windows text file: Windows-1252, CR LF.
std::string TextoWindows(const std::string& utf8) {
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (char c : utf8) {
    // The text must come with bare line feeds; one that already had a carriage return would get a
    // second.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return platform::Utf8ToCp1252(crlf);
}

// Writes the export as Windows text, then what `anexo` adds, into a new copy
// that takes the file's place only when written whole. A failure is reported
// (a file its owner may not write as read only) and leaves the old file as
// it was.
bool EscribeExportacion(const std::string& path, const std::string& utf8,
                        const std::function<void(std::FILE*)>& anexo = {}) {
  platform::ReplacingWrite copia;
  int error = 0;
  std::FILE* fp = nullptr;
  if (copia.Open(path, &error) >= 0) {
    fp = FlujoCopia(copia);
    // errno is saved at once, before another call can change it.
    if (fp == nullptr) error = errno;
  }
  if (fp == nullptr) {
    // The read-only case gets its own message; the assertion reports the other failures to open.
    if (!MensajeSiSoloLectura(path, error)) ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  const std::string salida = TextoWindows(utf8);
  // The annex is written even after a short write, but escrito stays false from then on, so
  // nothing is committed.
  bool escrito = std::fwrite(salida.data(), 1, salida.size(), fp) == salida.size();
  if (anexo) anexo(fp);
  // The annex returns no result, so its write errors are seen only here, through the flush and the
  // stream's error flag.
  escrito = escrito && std::fflush(fp) == 0 && std::ferror(fp) == 0;
  // Taken before fclose, which may change errno. EIO stands in when errno holds nothing, so a
  // failure never carries a zero code.
  error = escrito ? 0 : (errno != 0 ? errno : EIO);
  // Closing can still fail to write. Its error is kept only if nothing failed earlier, so the
  // first cause is the one reported. The commit comes after the close, when the contents are
  // complete.
  if (std::fclose(fp) != 0 && escrito) {
    escrito = false;
    error = errno;
  }
  if (escrito && copia.Commit(&error)) return true;
  TrazaPrintf("ExportaPerfil: escritura incompleta %s", path.c_str());
  ErrorVerbose(error != 0 ? error : EIO, nullptr, 0, false, path.c_str());
  return false;
}

}  // namespace

// The export takes the folder and name of the device's registration path and changes the
// extension. No separator is added between folder and name, so the folder has to bring its own.
std::string RutaPerfilExportado(const LOGICAL_DEVICE* p_LD, const char* extension) {
  char matricula[256] = {};
  DameMatriculaLD(matricula, sizeof matricula, p_LD);
  const CPath ruta(matricula);
  return Formato("%s%s.%s", ruta.Carpeta().c_str(), ruta.Nombre().c_str(), extension);
}

bool ExportaPerfilIds(LOGICAL_DEVICE* p_LD, std::string* ruta) {
  const std::string path = RutaPerfilExportado(p_LD, "ids");
  // Set before the file is written, so the caller can name the path even when the export fails.
  if (ruta != nullptr) *ruta = path;
  std::string s;
  // Only a warning: the export goes on, and the sections accept a null settings tree by writing
  // their headings alone.
  if (p_LD->p_grp_ajs == nullptr || !p_LD->p_grp_ajs->grupo_inicializado) MensajeBox("!No Inicializado!!");
  if (p_LD->tipo_equipo == TIPO_KVE) {
    AjustesUnidades(p_LD, &s);
    MedidasKVE(p_LD, &s);
    EstadosKVE(p_LD, &s);
  } else if (p_LD->tipo_equipo == TIPO_XUM) {
    s += "[MODELO]\n";
    s += Formato("%s V:0.00.0,0xFFFF,0xFFFF,\n", PerfilDelModelo(p_LD).c_str());
    AjustesXUM(p_LD, &s);
    MedidasXUM(p_LD, &s);
    EstadosXUM(p_LD, &s);
  }
  return EscribeExportacion(path, s);
}

bool ExportaPerfilXls(LOGICAL_DEVICE* p_LD, std::string* ruta, std::time_t ahora) {
  // Devices of other types are refused before ruta is set and before a file is touched.
  if (p_LD->tipo_equipo != TIPO_HAZ && p_LD->tipo_equipo != TIPO_PUQ) return false;
  const std::string path = RutaPerfilExportado(p_LD, "xls");
  if (ruta != nullptr) *ruta = path;
  if (p_LD->p_grp_ajs == nullptr || !p_LD->p_grp_ajs->grupo_inicializado) MensajeBox("!No Inicializado!!");
  std::string s;
  CabeceraXls(p_LD, ahora, &s);
  SenialesXls(p_LD, &s);
  MagnitudesXls(p_LD, &s);
  EstadosXls(p_LD, &s);
  AjustesXls(p_LD, &s);
  // The events annex is the protocol object's: it writes its own Windows text.
  const SESION_INT* ses = SesionInt(p_LD);
  const PAR_EQ* e = ses != nullptr ? BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos) : nullptr;
  ASERCION_TEXTO(e != nullptr && e->p_protocolo != nullptr, "p_protocolo != NULL");
  // Runs after the converted text is in the stream, so the events end up last. Without a protocol
  // object, which was reported above, the annex is written without them.
  return EscribeExportacion(path, s, [e](std::FILE* fp) {
    if (e != nullptr && e->p_protocolo != nullptr) e->p_protocolo->VuelcaSucesos(fp);
  });
}
