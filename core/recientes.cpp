#include "core/recientes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "platform/own_files.h"
#include "platform/replace_destination.h"
#include "platform/text_encoding.h"


bool EsIdReciente(const LISTA_RECIENTES& lista, int id) {
  return id >= lista.id_base && static_cast<int64_t>(id) < static_cast<int64_t>(lista.id_base) + lista.num_ids;
}

std::string TextoMenuReciente(int posicion, const std::string& nombre) {
  return std::to_string(posicion) + "- " + nombre;
}

bool TextoEstadoReciente(std::string& texto, const LISTA_RECIENTES& lista, int id,
                         const char* formato_fecha_hora) {
  if (!EsIdReciente(lista, id)) return false;
  // A reserved id with no entry behind it names nothing to show.
  const std::size_t i = static_cast<std::size_t>(id - lista.id_base);
  if (i >= lista.entradas.size()) return false;
  const ENTRADA_RECIENTE& e = lista.entradas[i];
  texto = FechaHoraATexto(e.hora_uso, formato_fecha_hora) + ", " + e.path;
  return true;
}

std::string FechaHoraATexto(int64_t t, const char* formato) {
  if (formato == nullptr) return "";
  const std::time_t tiempo = static_cast<std::time_t>(t);
  std::tm local{};
  if (localtime_r(&tiempo, &local) == nullptr) return "";
  char texto[64];
  const std::size_t n = std::strftime(texto, sizeof texto, formato, &local);
  return std::string(texto, n);
}

namespace {

constexpr int IDS_SIN_VERSION = 402;  // "No hay versión o es incorrecta:%s"
// Room given to a field before it is cleaned and cut.
constexpr std::size_t kTamCampoLeido = 4096;
constexpr std::size_t kMaxCaracteresCampo = 255;
constexpr int32_t kMaxCuentaUltimos = 20000;

// A text as read from a field: blanks and one pair of quotes gone, at most
// 255 characters, '@' back to ','.
std::string LimpiaCampo(const std::string& leido) {
  std::vector<char> b(leido.begin(), leido.end());
  b.push_back('\0');
  LimpiaCadena(static_cast<int>(b.size()), b.data());
  std::string texto(b.data());
  platform::TruncateUtf8(texto, kMaxCaracteresCampo);
  std::replace(texto.begin(), texto.end(), '@', ',');
  return texto;
}

bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string CortaNombre(std::string nombre) {
  platform::TruncateUtf8(nombre, kTamNombreUltimo - 1);
  return nombre;
}

struct LectorUltimos {
  CFlujoTexto& f;
  int linea = 1;
  int campo = 0;

  bool Siguiente() {
    campo = 0;
    return SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, campo);
  }
  bool Texto(std::string& texto) {
    if (!LeeCampoTexto(f, texto, kTamCampoLeido, linea, campo, MODO_NADA)) return false;
    texto = LimpiaCampo(texto);
    return true;
  }
  bool Separador() { return CogeSeparador(f, linea, campo); }
  // Any positive count of seconds: a narrower range would wipe every list
  // once the clock passed it.
  bool Tiempo(int64_t& t) {
    std::string texto;
    if (!Texto(texto)) return false;
    char* fin = nullptr;
    const int errno_antes = errno;
    errno = 0;
    const long long valor = std::strtoll(texto.c_str(), &fin, 10);
    const bool desborde = errno == ERANGE;
    errno = errno_antes;
    if (texto.empty() || desborde || fin == nullptr || *fin != '\0' || valor < 1) {
      MensajeLineaCampoId(linea, campo, IDS_TIEMPO_NO_VALIDO);
      return false;
    }
    t = valor;
    return true;
  }
};

bool LeeUltimos(CFlujoTexto& f, const std::string& path, std::vector<ENTRADA_RECIENTE>& entradas,
                std::size_t maximo) {
  LectorUltimos l{f};
  std::string version;
  if (!SaltaHastaDato(f, l.linea, SALTO_INICIO_LINEA) || !l.Texto(version) || version != "A") {
    MensajeLineaCampoId(l.linea, l.campo, IDS_SIN_VERSION, path.c_str());
    return false;
  }
  int32_t n = 0;
  if (!l.Siguiente() || !LeeCampoEntero(f, n, 0, kMaxCuentaUltimos, l.linea, l.campo, MODO_NADA)) {
    MensajeLineaCampoId(l.linea, l.campo, IDS_NUM_ULTIMOS_FUERA_RANGO);
    return false;
  }
  const std::size_t a_leer = std::min(static_cast<std::size_t>(n), maximo);
  for (std::size_t i = 0; i < a_leer; ++i) {
    ENTRADA_RECIENTE e;
    if (!l.Siguiente() || !l.Texto(e.path) || !l.Separador() || !l.Texto(e.nombre) || !l.Separador() ||
        !l.Tiempo(e.hora_uso)) {
      return false;
    }
    e.nombre = CortaNombre(std::move(e.nombre));
    entradas.push_back(std::move(e));
  }
  return true;
}

// A text written so that the reader gives it back, or false when no form
// does: a line break, a leading quote, a '@' in a path (it reads as ','), a
// quote with a '#' or with blanks at an end, or over 255 characters.
bool CampoUltimo(const std::string& texto, bool es_path, std::string& salida) {
  if (texto.find_first_of("\r\n") != std::string::npos || !platform::IsValidUtf8(texto)) return false;
  if (es_path && texto.find('@') != std::string::npos) return false;
  std::string t = texto;
  platform::TruncateUtf8(t, kMaxCaracteresCampo);
  if (t != texto) return false;
  std::replace(t.begin(), t.end(), ',', '@');
  const bool blancos = !t.empty() && (EsBlanco(t.front()) || EsBlanco(t.back()));
  // '#' would start a comment and blanks at the ends are cleaned away; in
  // quotes both stay.
  const bool comillas = blancos || t.find('#') != std::string::npos;
  if (t.find('"') != std::string::npos && (comillas || t.front() == '"')) return false;
  salida += comillas ? "\"" + t + "\"" : t;
  return true;
}

}  // namespace

std::string RutaUltimos() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return std::string(cfg != nullptr ? cfg->GetPathSubstations() : "") + "sbs.ult";
}

LISTA_RECIENTES ListaUltimasSbs(std::string path) {
  LISTA_RECIENTES lista;
  lista.id_ancla = kAnclaUltimasSbs;
  lista.id_base = kPrimeraUltimaSbs;
  lista.num_ids = kIdsUltimasSbs;
  lista.maximo = kMaxUltimasSbs;
  lista.path = std::move(path);
  return lista;
}

bool CargaUltimos(LISTA_RECIENTES& lista) {
  lista.entradas.clear();
  CFlujoTexto f;
  if (!f.Abre(lista.path)) return true;  // no file yet: nothing to show
  std::vector<ENTRADA_RECIENTE> entradas;
  if (!LeeUltimos(f, lista.path, entradas, lista.maximo)) {
    f.Cierra();
    MensajeBoxId(IDS_FICHERO_DEFECTUOSO, lista.path.c_str());
    GuardaUltimos(lista);
    return false;
  }
  lista.entradas = std::move(entradas);
  OrdenaUltimos(lista);
  return true;
}

std::string TextoUltimos(const LISTA_RECIENTES& lista) {
  std::vector<std::string> lineas;
  for (const ENTRADA_RECIENTE& e : lista.entradas) {
    std::string linea;
    if (!CampoUltimo(e.path, true, linea)) {
      TrazaPrintf("Reciente no guardado: %s", e.path.c_str());
      continue;
    }
    linea += ", ";
    if (!CampoUltimo(CortaNombre(e.nombre), false, linea)) {
      TrazaPrintf("Reciente no guardado: %s", e.path.c_str());
      continue;
    }
    linea += Formato(", %lld", static_cast<long long>(e.hora_uso));
    lineas.push_back(std::move(linea));
  }
  std::string texto = "A\r\n" + std::to_string(lineas.size()) + "\r\n";
  for (const std::string& l : lineas) texto += l + "\r\n";
  texto += "f\r\n";
  return platform::Utf8ToFileText(texto);
}

bool GuardaUltimos(const LISTA_RECIENTES& lista) {
  const std::string bytes = TextoUltimos(lista);
  // A link is written through; a device or a folder of that name stays,
  // and the file replaced keeps its attributes.
  platform::ReplacingWrite copia;
  int error = 0;
  if (copia.Open(lista.path, &error) < 0) {
    // Left as another user's: the doors said so, and the program goes on
    // without the list.
    if (error == EACCES && platform::LeftAsAnotherUsers(lista.path)) return false;
    // A disk with no room is said once, by the folder that has none.
    if (MensajeSinSitio(lista.path, error)) return false;
    ErrorVerbose(error, __FILE__, __LINE__, false);
    // No new copy could be made where the list may be replaced.
    if (!copia.Target().empty()) AsercionFallida(__FILE__, __LINE__, "f_ult != NULL");
    return false;
  }
  if (!copia.Write(bytes, &error) || !copia.Commit(&error)) {
    if (MensajeSinSitio(lista.path, error)) return false;
    ErrorVerbose(error, __FILE__, __LINE__, false);
    return false;
  }
  return true;
}

void OrdenaUltimos(LISTA_RECIENTES& lista) {
  std::stable_sort(lista.entradas.begin(), lista.entradas.end(),
                   [](const ENTRADA_RECIENTE& a, const ENTRADA_RECIENTE& b) { return a.hora_uso > b.hora_uso; });
}

void AnadeUltimo(LISTA_RECIENTES& lista, const ENTRADA_RECIENTE& entrada) {
  auto it = std::find_if(lista.entradas.begin(), lista.entradas.end(),
                         [&](const ENTRADA_RECIENTE& e) { return e.path == entrada.path; });
  if (it == lista.entradas.end()) {
    if (lista.entradas.size() < std::max<std::size_t>(lista.maximo, 1)) {
      lista.entradas.push_back({entrada.path, {}, 0});
    } else {
      lista.entradas.back().path = entrada.path;
    }
    it = std::prev(lista.entradas.end());
  }
  it->nombre = CortaNombre(entrada.nombre);
  it->hora_uso = entrada.hora_uso;
  OrdenaUltimos(lista);
}

bool BorraUltimo(LISTA_RECIENTES& lista, const std::string& path) {
  auto it = std::find_if(lista.entradas.begin(), lista.entradas.end(),
                         [&](const ENTRADA_RECIENTE& e) { return e.path == path; });
  if (it == lista.entradas.end()) return false;
  lista.entradas.erase(it);
  return true;
}

void RenombraUltimo(LISTA_RECIENTES& lista, const ENTRADA_RECIENTE& entrada) {
  for (ENTRADA_RECIENTE& e : lista.entradas) {
    if (e.path == entrada.path) e.nombre = CortaNombre(entrada.nombre);
  }
}
