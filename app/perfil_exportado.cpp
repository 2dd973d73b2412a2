#include "app/perfil_exportado.h"

#include <cstdio>
#include <cstring>

#include "comms/sesiones.h"
#include "core/CPath.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/texto_info_ajuste.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "platform/text_encoding.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"
#include "sessions/preguntas_dispositivo.h"
#include "views/records/filas_registros.h"
#include "views/settings/filas_ajustes.h"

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
  Descripcion r;
  SESION_INT* ses = SesionInt(p_LD);
  const bool hay = GetDeviceTipoDatoAjuste(&r.d, acro, p_LD->clave_LD, ses);
  ASERCION_TEXTO(hay, "GetDeviceTipoDatoAjuste");
  ObtenTamanioAjusteProcome(&r.d, &r.byte, &r.bit, acro, p_LD->clave_LD, ses);
  return r;
}

std::string Almohadillas(int n) { return std::string(static_cast<std::size_t>(n), '#') + "\n"; }

int32_t NumTablas(const NODO_AJUSTE* a) { return a->tiene_tablas && a->p_LD != nullptr ? a->p_LD->n_tablas : 1; }

// Channel acronyms are listed twice, once per unit.
struct Variante {
  const char* sufijo;
  const char* unidad;
};
constexpr Variante kVariantesCanal[] = {{"_A", "UNID_AMPERIOS"}, {"_V", "UNID_VOLTIOS"}};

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
  int ident = 0;
  for (int32_t i = 0; raiz != nullptr && i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR e = ObtenElemAgrAju(raiz, i);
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
  int ident = 0;
  PorEstado(p_LD, [&](NODO_ESTADO* est) {
    std::string tipo;
    if (!DameTipoDatoEstado(tipo, est)) return;
    std::string unidad;
    DameTextoUnidadEstado(unidad, est);
    const std::string ruta = DameRutaEstado(est, false);
    const std::string acro = Campo(est->acro_est);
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
    PorVariante(EsAcronimoModAngCanal(acro.c_str()), acro, std::string(), [&](const std::string& nombre, const std::string&) {
      *s += Formato("%-48s, 0x%04x, %s\n", nombre.c_str(), ident++, ruta.c_str());
    });
  });
  *s += "\n\n";
}

// ---- XUM ------------------------------------------------------------------

std::string SinAlmohadillas(std::string texto) {
  for (char& c : texto) {
    if (c == '#') c = '@';
  }
  return texto;
}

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
    if (EsTipoDatoRemotoConocido(clase)) {
      DESC_DATO_REMOTO remoto;
      remoto.IDTipoDatoRemoto = clase;
      std::snprintf(remoto.texto, sizeof remoto.texto, "%s", d.d.texto);
      DameTipoDatoRemoto(tipo, &tam, &numero, a, remoto);
    }
    if (clase == kDescBool) numero = a->tipo_aj;
    if (clase == kDescCadena) tam = d.d.tamanio_remoto;
    if (a->tipo_aj == DEDS || a->tipo_aj == DSDSLEDS) {
      tipo = "TIPOUCHAR";
      numero = 55;
      tam = d.d.tamanio_remoto;
    }
    if (clase == kDescBits) tam = d.d.tamanio_remoto * 8;
    std::string unidad;
    DameTextoUnidadAjuste(unidad, a);
    *s += Formato("%-60s, 0x%04x, %-16s, %-19s, %5d, %8d, %32s, %7d, %60s, |%03d,%03d,%03d,", Campo(a->acro_aju).c_str(),
                  ident++, tipo.c_str(), unidad.c_str(), tam, NumTablas(a), Campo(a->texto_prf).c_str(), numero,
                  TextoLimitesAjuste(a).c_str(), d.d.conjunto, d.d.grupo, d.d.orden);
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
    if (EsEstadoDiscreto(est) || est->tipo_est == EFECHA_HORA || est->tipo_est == EENTERO_ENUM_TEXTO) return;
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
    const auto fila = [&](const std::string& nombre) {
      *s += Formato("%-40s, 0x%04x, %-60s, |%5d, %3d, |\n", nombre.c_str(), ident++, texto.c_str(), d.byte, d.bit);
    };
    fila(acro);
    if (d.d.IDTipoDatoRemoto != kDescOpciones) return;
    int num_ops = 0;
    std::sscanf(d.d.parametros, "%d,", &num_ops);
    ASERCION_TEXTO(num_ops >= 2, "num_ops >= 2");
    // The option texts come from the profile: a count past its own room is
    // taken as bad, not listed.
    if (num_ops > static_cast<int>(sizeof d.d.parametros)) return;
    for (int k = 2; k <= num_ops; ++k) fila(acro + std::to_string(k));
  });
  *s += "\n\n";
}

// A Windows text file: Windows-1252, CR LF.
std::string TextoWindows(const std::string& utf8) {
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return platform::Utf8ToCp1252(crlf);
}

}  // namespace

std::string RutaPerfilExportado(const LOGICAL_DEVICE* p_LD, const char* extension) {
  char matricula[256] = {};
  DameMatriculaLD(matricula, sizeof matricula, p_LD);
  const CPath ruta(matricula);
  return Formato("%s%s.%s", ruta.Carpeta().c_str(), ruta.Nombre().c_str(), extension);
}

bool ExportaPerfilIds(LOGICAL_DEVICE* p_LD, std::string* ruta) {
  const std::string path = RutaPerfilExportado(p_LD, "ids");
  if (ruta != nullptr) *ruta = path;
  std::string s;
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
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) {
    ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  const std::string salida = TextoWindows(s);
  const bool escrito = std::fwrite(salida.data(), 1, salida.size(), fp) == salida.size();
  const bool cerrado = std::fclose(fp) == 0;
  if (!escrito || !cerrado) TrazaPrintf("ExportaPerfilIds: escritura incompleta %s", path.c_str());
  return true;
}
