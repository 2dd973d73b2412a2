#include "files/pagina_impresion.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/servicios_sesion.h"
#include "files/motor_xml.h"
#include "files/transformacion/transformacion_pagina.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/terminos_logica.h"
#include "model/tipos.h"
#include "platform/process_info.h"

extern char** environ;

struct DocumentoImpresion {
  std::string path_xml;
  std::string hoja;  // the stylesheet's path
  xmlDocPtr doc = nullptr;
  // The stylesheet's parameters: name and text (quoted when handed over).
  std::vector<std::pair<std::string, std::string>> parametros;

  DocumentoImpresion() = default;
  DocumentoImpresion(const DocumentoImpresion&) = delete;
  DocumentoImpresion& operator=(const DocumentoImpresion&) = delete;
  ~DocumentoImpresion() {
    if (doc != nullptr) xmlFreeDoc(doc);
  }
};

namespace {

namespace fs = std::filesystem;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool Igual(const xmlChar* a, const char* b) { return a != nullptr && std::strcmp(reinterpret_cast<const char*>(a), b) == 0; }

std::mutex& CerrojoLimites() {
  static std::mutex m;
  return m;
}

LIMITES_PAGINA& Limites() {
  static LIMITES_PAGINA limites;
  return limites;
}

// The href of the document's xml-stylesheet instruction; empty when none.
std::string HojaDelDocumento(xmlDocPtr doc) {
  for (xmlNodePtr n = doc->children; n != nullptr; n = n->next) {
    if (n->type != XML_PI_NODE || !Igual(n->name, "xml-stylesheet") || n->content == nullptr) continue;
    const std::string datos = reinterpret_cast<const char*>(n->content);
    const std::size_t p = datos.find("href");
    if (p == std::string::npos) continue;
    std::size_t q = datos.find('=', p);
    if (q == std::string::npos) continue;
    q = datos.find_first_not_of(" \t\r\n", q + 1);
    if (q == std::string::npos || (datos[q] != '"' && datos[q] != '\'')) continue;
    const std::size_t fin = datos.find(datos[q], q + 1);
    if (fin == std::string::npos) continue;
    return datos.substr(q + 1, fin - q - 1);
  }
  return {};
}

// The setting a value element belongs to: the id of its nearest "setting".
std::string AjusteDelValor(xmlNodePtr valor) {
  for (xmlNodePtr n = valor->parent; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
    if (!Igual(n->name, "setting")) continue;
    xmlChar* id = xmlGetProp(n, X("id"));
    std::string texto = id != nullptr ? reinterpret_cast<const char*>(id) : "";
    xmlFree(id);
    return texto;
  }
  return {};
}

const char* ClaseBloque(int clase) {
  switch (clase) {
    case BLOQUE_SALIDA: return "output";
    case BLOQUE_LED: return "led";
    case BLOQUE_ENTRADA_LOGICA: return "logicinput";
    default: return "input";
  }
}

void AnadeTerminos(xmlNodePtr bloque, const char* nombre, const std::vector<TERMINO_LOGICA>& terminos) {
  for (const TERMINO_LOGICA& t : terminos) {
    xmlNodePtr e = xmlNewTextChild(bloque, nullptr, X(nombre), X(t.texto.c_str()));
    if (t.negado) xmlSetProp(e, X("negated"), X("1"));
  }
}

// A logic block's value: its terms read from its bytes with the setting's
// texts, as elements under the value for the stylesheet to lay out. A value
// that is not the setting's (another size, not hexadecimal) stays as it is.
void DesglosaLogica(xmlNodePtr valor, const LOGICAL_DEVICE* p_LD) {
  const std::string acronimo = AjusteDelValor(valor);
  int32_t tipo = -1;
  void* p = acronimo.empty() ? nullptr : BuscaElementoLD(p_LD, acronimo.c_str(), &tipo);
  if (p == nullptr || tipo != D_AJUSTE) return;
  std::string hex;
  for (xmlNodePtr c = valor->children; c != nullptr; c = c->next) {
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr) {
      hex += reinterpret_cast<const char*>(c->content);
    }
  }
  hex.erase(std::remove_if(hex.begin(), hex.end(), [](unsigned char c) { return std::isspace(c) != 0; }), hex.end());
  if (hex.empty() || hex.size() % 2 != 0 ||
      !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
    return;
  }
  std::vector<uint8_t> bytes(hex.size() / 2);
  HexABytes(hex.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  std::vector<BLOQUE_LOGICA> bloques;
  if (!BloquesLogicaCom(p_LD, static_cast<const NODO_AJUSTE*>(p), bytes.data(), static_cast<int32_t>(bytes.size()),
                        &bloques)) {
    return;
  }
  for (const BLOQUE_LOGICA& b : bloques) {
    xmlNodePtr e = xmlNewChild(valor, nullptr, X("lblock"), nullptr);
    xmlSetProp(e, X("kind"), X(ClaseBloque(b.clase)));
    xmlSetProp(e, X("label"), X(b.etiqueta.c_str()));
    if (b.ecuacion) {
      xmlSetProp(e, X("gate"), X(b.es_and ? "AND" : "OR"));
      if (!b.detras.empty()) xmlSetProp(e, X("after"), X(b.detras.c_str()));
    }
    AnadeTerminos(e, "or_term", b.terminos_or);
    AnadeTerminos(e, "and_term", b.terminos_and);
  }
}

bool EsValorLogica(xmlNodePtr n) {
  if (n->type != XML_ELEMENT_NODE || !Igual(n->name, "value")) return false;
  xmlChar* tipo = xmlGetProp(n, X("type"));
  const bool es = Igual(tipo, "INPUTS") || Igual(tipo, "INTUTS8KVE") || Igual(tipo, "OUTPUTSLEDS");
  xmlFree(tipo);
  return es;
}

// The elements of the document that pass the test, in document order,
// walked without recursion.
template <class Prueba>
std::vector<xmlNodePtr> Elementos(xmlDocPtr doc, Prueba prueba) {
  std::vector<xmlNodePtr> hallados;
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (prueba(n)) hallados.push_back(n);
    if (n->children != nullptr && n->type == XML_ELEMENT_NODE) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    n = n == nullptr || n == raiz ? nullptr : n->next;
  }
  return hallados;
}

// Every logic value of the document.
void DesglosaLogicas(xmlDocPtr doc, const LOGICAL_DEVICE* p_LD) {
  for (xmlNodePtr v : Elementos(doc, EsValorLogica)) DesglosaLogica(v, p_LD);
}

// What the translator gives for a text it lacks ("<<<<(ausente)SA=...",
// "<<<< Sin idioma:...") and an option list for a value it lacks ("<<!!op=").
bool EsTextoAusente(const xmlChar* texto) {
  return texto != nullptr && (std::strncmp(reinterpret_cast<const char*>(texto), "<<<<", 4) == 0 ||
                              std::strncmp(reinterpret_cast<const char*>(texto), "<<!!", 4) == 0);
}

// The attribute that holds an element's text for people: an option of the
// limits names itself in "id", a value shows itself in "tvalue".
const char* AtributoTexto(xmlNodePtr n) { return Igual(n->name, "eval") ? "id" : "tvalue"; }

bool ConTextoAusente(xmlNodePtr n) {
  if (n->type != XML_ELEMENT_NODE) return false;
  xmlChar* texto = xmlGetProp(n, X(AtributoTexto(n)));
  const bool ausente = EsTextoAusente(texto);
  xmlFree(texto);
  return ausente;
}

// A value or option whose text the profile and the languages lack (a user
// magnitude nobody has named, a value missing from its option list) is shown
// by what it is: the magnitude or signal of that number, or the number. The
// document keeps its text: reading it back compares that text.
void TextosLegibles(xmlDocPtr doc, const LOGICAL_DEVICE* p_LD) {
  for (xmlNodePtr v : Elementos(doc, ConTextoAusente)) {
    xmlChar* contenido = xmlNodeGetContent(v);
    std::string numero = contenido != nullptr ? reinterpret_cast<const char*>(contenido) : "";
    xmlFree(contenido);
    numero.erase(std::remove_if(numero.begin(), numero.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
                 numero.end());
    int32_t tipo_aj = -1;
    if (Igual(v->name, "or_value") || Igual(v->name, "and_value")) {
      tipo_aj = DDWORDENUM_SEN;
    } else if (p_LD != nullptr) {
      const std::string acronimo = AjusteDelValor(v);
      int32_t tipo = -1;
      const void* p = acronimo.empty() ? nullptr : BuscaElementoLD(p_LD, acronimo.c_str(), &tipo);
      if (p != nullptr && tipo == D_AJUSTE) tipo_aj = static_cast<const NODO_AJUSTE*>(p)->tipo_aj;
    }
    const bool es_numero = !numero.empty() && std::all_of(numero.begin(), numero.end(), [](unsigned char c) {
      return std::isdigit(c) != 0 || c == '-';
    });
    std::string texto = numero;
    if (es_numero && tipo_aj == DDWORDENUM_MED) {
      texto = Formato(TraduceFormato("Magnitud %s"), numero.c_str());
    } else if (es_numero && tipo_aj == DDWORDENUM_SEN) {
      texto = Formato(TraduceFormato("Señal %s"), numero.c_str());
    }
    xmlSetProp(v, X(AtributoTexto(v)), X(texto.c_str()));
  }
}

bool EsAjusteSinLimites(xmlNodePtr n) {
  if (n->type != XML_ELEMENT_NODE || !Igual(n->name, "setting")) return false;
  for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && (Igual(c->name, "enum") || Igual(c->name, "lims"))) return false;
  }
  return true;
}

// The document names no admissible values for a switch or a text; the page
// does: a switch's two options as an option list, a text's maximum length.
void LimitesLegibles(xmlDocPtr doc, const LOGICAL_DEVICE* p_LD) {
  for (xmlNodePtr n : Elementos(doc, EsAjusteSinLimites)) {
    xmlChar* id = xmlGetProp(n, X("id"));
    const std::string acronimo = id != nullptr ? reinterpret_cast<const char*>(id) : "";
    xmlFree(id);
    int32_t tipo = -1;
    const void* p = acronimo.empty() ? nullptr : BuscaElementoLD(p_LD, acronimo.c_str(), &tipo);
    if (p == nullptr || tipo != D_AJUSTE) continue;
    const NODO_AJUSTE* a = static_cast<const NODO_AJUSTE*>(p);
    if (a->inf_adic.p == nullptr) continue;
    // Before the values, where the document puts the limits it has.
    xmlNodePtr primero = n->children;
    while (primero != nullptr && !(primero->type == XML_ELEMENT_NODE && Igual(primero->name, "stable")) &&
           !(primero->type == XML_ELEMENT_NODE && Igual(primero->name, "value"))) {
      primero = primero->next;
    }
    xmlNodePtr limites = nullptr;
    if (a->tipo_aj == DBOOL || a->tipo_aj == DBITSIMPLE) {
      const ADIC_BOOL* b = a->inf_adic.p_adic_bool;
      limites = xmlNewDocNode(doc, nullptr, X("enum"), nullptr);
      xmlSetProp(limites, X("id"), X("0"));
      // In the user's language, as the value cells show them.
      const std::string opciones[2] = {Campo(b->texto_0), Campo(b->texto_1)};
      for (int v = 0; v < 2; ++v) {
        xmlNodePtr op = xmlNewTextChild(limites, nullptr, X("eval"), X(v == 0 ? "0" : "1"));
        xmlSetProp(op, X("id"), X(TraduceDato(opciones[v].c_str())));
      }
    } else if (a->tipo_aj == DOS8XASCII) {
      // The stored length counts the closing zero.
      const int32_t caracteres = std::max<int32_t>(a->inf_adic.p_adic_OS8XAscii->long_max - 1, 0);
      limites = xmlNewDocNode(doc, nullptr, X("maxlen"), X(std::to_string(caracteres).c_str()));
    }
    if (limites == nullptr) continue;
    if (primero != nullptr) {
      xmlAddPrevSibling(primero, limites);
    } else {
      xmlAddChild(n, limites);
    }
  }
}

std::string TextoError(const char* formato, const std::string& a) {
  return Formato(TraduceFormato(formato), a.c_str());
}

std::string TextoError(const char* formato, const std::string& a, const std::string& b) {
  return Formato(TraduceFormato(formato), a.c_str(), b.c_str());
}

// ---- what the page says of the printout ---------------------------------------------

void Parametro(DocumentoImpresion* d, const char* nombre, std::string texto) {
  d->parametros.emplace_back(nombre, std::move(texto));
}

// The stylesheet's headings in the user's language, and what was printed:
// the installation (or the kind of session), the device's address on its
// line, its model, the date and time and the program's version.
void ParametrosPagina(DocumentoImpresion* d, const LOGICAL_DEVICE* p_LD) {
  const struct {
    const char* nombre;
    const char* texto;
  } kTitulos[] = {
      {"t-ajustes", TEXTO_ENTORNO("Ajustes")},       {"t-ajuste", TEXTO_ENTORNO("Ajuste")},
      {"t-tabla", TEXTO_ENTORNO("Tabla")},           {"t-valor", TEXTO_ENTORNO("Valor")},
      {"t-unidades", TEXTO_ENTORNO("Unidades")},     {"t-limites", TEXTO_ENTORNO("Límites")},
      {"t-paso", TEXTO_ENTORNO("paso")},             {"t-memoria", TEXTO_ENTORNO("memoria")},
      {"t-longitud-maxima", TEXTO_ENTORNO("Longitud máxima")},
      {"t-fecha", TEXTO_ENTORNO("Fecha")},           {"t-numero", TEXTO_ENTORNO("Número")},
      {"t-magnitudes", TEXTO_ENTORNO("Magnitudes")}, {"t-minimo-maximo", TEXTO_ENTORNO("Magnitudes (mínimo .. máximo)")},
      {"t-modelo", TEXTO_ENTORNO("Modelo")},         {"t-instalacion", TEXTO_ENTORNO("Instalación")},
      {"t-direccion", TEXTO_ENTORNO("Dirección")},   {"t-impreso", TEXTO_ENTORNO("Impreso")},
      {"t-programa", TEXTO_ENTORNO("Programa")},
  };
  for (const auto& t : kTitulos) Parametro(d, t.nombre, Traduce(t.texto));

  const std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  char fecha[128] = {};
  std::strftime(fecha, sizeof fecha, TraduceFormato("%d/%m/%Y %H:%M:%S"), &local);
  Parametro(d, "impreso", fecha);
  const TarsyCfg* cfg = ObtenTarsyCfg();
  Parametro(d, "programa", std::string("Setara ") + (cfg != nullptr ? cfg->GetVersionPrograma() : ""));
  if (p_LD == nullptr) return;
  // The model as the document's header writes it.
  Parametro(d, "modelo", Campo(p_LD->nombre_asteriscos_x));
  if (p_LD->p_ses != nullptr) Parametro(d, "instalacion", Campo(p_LD->p_ses->nombre_ses));
  const int32_t tipo = DameTipoSesionLD(p_LD);
  if (const PAR_EQ* e = DameEquipoSesionLD(p_LD); e != nullptr && tipo != SES_EMULACION) {
    Parametro(d, "direccion", std::to_string(e->dir));
  }
}

// ---- the transform, in a program of its own -----------------------------------------

// The page's program: beside the executable, else where the build put it
// (the tests and fuzz targets run from other folders).
std::string ProgramaPagina() {
  const std::string exe = platform::ExecutablePath();
  if (!exe.empty()) {
    const std::string junto = (fs::path(exe).parent_path() / kProgramaPaginaImpresion).string();
    if (::access(junto.c_str(), X_OK) == 0) return junto;
  }
  return SETARA_PROGRAMA_PAGINA_IMPRESION;
}

// Starts the program with the socket as its standard input and output and
// nothing else of this process: only the standard error goes with it.
int LanzaPrograma(const std::string& programa, int socket, pid_t* pid) {
  posix_spawn_file_actions_t acciones;
  int error = posix_spawn_file_actions_init(&acciones);
  if (error != 0) return error;
  error = posix_spawn_file_actions_adddup2(&acciones, socket, STDIN_FILENO);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&acciones, socket, STDOUT_FILENO);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&acciones, STDERR_FILENO + 1);
  std::vector<char*> argv = {const_cast<char*>(programa.c_str()), nullptr};
  if (error == 0) error = ::posix_spawn(pid, programa.c_str(), &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  return error;
}

// The page of the document's stylesheet, made by the page's program within
// the limits; false with the reason for the user, and in no_valida whether
// it is that the stylesheet did not compile.
bool TransformaAislado(const DocumentoImpresion& d, std::string* texto, std::string* motivo, bool* no_valida) {
  *no_valida = false;
  const LIMITES_PAGINA limites = LimitesPaginaImpresion();
  const auto necesita_mas_de = [](std::uint64_t bytes) {
    return Formato(TraduceFormato("necesita más de %ld MiB de memoria"),
                   static_cast<long>((bytes + (1u << 20) - 1) >> 20));
  };
  const std::string memoria_agotada = necesita_mas_de(limites.memoria);
  PeticionPagina peticion;
  peticion.path_xml = d.path_xml;
  peticion.hoja = d.hoja;
  peticion.parametros = d.parametros;
  peticion.memoria = limites.memoria;
  {
    // The document as prepared, not as it is on disk.
    xmlChar* bytes = nullptr;
    int longitud = 0;
    xmlDocDumpMemory(d.doc, &bytes, &longitud);
    if (bytes == nullptr) {
      *motivo = memoria_agotada;
      return false;
    }
    peticion.documento.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(longitud));
    xmlFree(bytes);
  }
  if (peticion.documento.size() > std::min<std::uint64_t>(limites.memoria, kMaxDocumentoPagina)) {
    *motivo = memoria_agotada;
    return false;
  }
  const std::string envio = CodificaPeticionPagina(peticion);
  peticion = PeticionPagina{};

  int par[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) {
    *motivo = MotivoSistema(errno);
    return false;
  }
  pid_t pid = 0;
  const int error = LanzaPrograma(ProgramaPagina(), par[1], &pid);
  ::close(par[1]);
  if (error != 0) {
    ::close(par[0]);
    *motivo = MotivoSistema(error);
    return false;
  }
  const int fd = par[0];
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The request goes as the program takes it and the answer is read as it
  // comes (a full socket would stop either side), until the program closes
  // it or the time is up.
  std::size_t enviado = 0;
  std::string recibido;
  const auto fin = std::chrono::steady_clock::now() + limites.tiempo;
  bool a_tiempo = true;
  for (;;) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
    if (resta.count() <= 0) {
      a_tiempo = false;
      break;
    }
    const bool enviando = enviado < envio.size();
    pollfd p{fd, static_cast<short>(POLLIN | (enviando ? POLLOUT : 0)), 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(resta.count(), 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == 0) continue;
    if (enviando && (p.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t w = ::send(fd, envio.data() + enviado, envio.size() - enviado, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w > 0) enviado += static_cast<std::size_t>(w);
      // A program that stopped reading says why, or its end does.
      if (w < 0 && errno != EINTR && errno != EAGAIN) enviado = envio.size();
      if (enviado == envio.size()) ::shutdown(fd, SHUT_WR);
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[64 * 1024];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    // The page is held within the same bound as the program held it.
    if (recibido.size() + static_cast<std::size_t>(n) > limites.memoria + 1) {
      recibido.assign(1, kRespuestaSinMemoria);
      ::kill(pid, SIGKILL);
      break;
    }
    recibido.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!a_tiempo) ::kill(pid, SIGKILL);
  int estado = 0;
  while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
  if (!a_tiempo) {
    const long segundos = static_cast<long>((limites.tiempo.count() + 999) / 1000);
    *motivo = Formato(TraduceFormato("no terminó en %ld s"), segundos);
    return false;
  }
  if (!recibido.empty() && recibido[0] == kRespuestaSinMemoria) {
    // The program says the memory it could hold: less than the limit when
    // this process's own limit left it less.
    const std::string cifras = recibido.substr(1);
    const bool dice_cuanta = !cifras.empty() && cifras.size() <= 19 &&
                             cifras.find_first_not_of("0123456789") == std::string::npos;
    *motivo = dice_cuanta ? necesita_mas_de(std::stoull(cifras)) : memoria_agotada;
    return false;
  }
  if (!recibido.empty() && (recibido[0] == kRespuestaMotivo || recibido[0] == kRespuestaHojaNoValida)) {
    *no_valida = recibido[0] == kRespuestaHojaNoValida;
    *motivo = recibido.substr(1);
    return false;
  }
  if (recibido.size() > 1 && recibido[0] == kRespuestaPagina && WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
    texto->assign(recibido, 1);
    return true;
  }
  *motivo = WIFSIGNALED(estado) ? Formato(TraduceFormato("se detuvo con la señal %d"), WTERMSIG(estado))
                                : Formato(TraduceFormato("se detuvo con el código %d"),
                                          WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
  return false;
}
}  // namespace

void FijaLimitesPaginaImpresion(const LIMITES_PAGINA& limites) {
  std::lock_guard<std::mutex> l(CerrojoLimites());
  Limites() = limites;
}

LIMITES_PAGINA LimitesPaginaImpresion() {
  std::lock_guard<std::mutex> l(CerrojoLimites());
  return Limites();
}

bool EsDocumentoImpresionXML(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xml";
}

std::shared_ptr<DocumentoImpresion> PreparaPaginaImpresionXML(const std::string& path_xml,
                                                              const LOGICAL_DEVICE* p_LD, std::string* error) {
  error->clear();
  auto d = std::make_shared<DocumentoImpresion>();
  d->path_xml = path_xml;
  d->doc = LeeDocumentoXML(nullptr, path_xml, OpcionesParserXML());
  if (d->doc == nullptr) {
    *error = TextoError(TEXTO_ENTORNO("No se puede leer %s"), path_xml);
    return nullptr;
  }
  const std::string href = HojaDelDocumento(d->doc);
  if (href.empty()) {
    *error = TextoError(TEXTO_ENTORNO("%s no nombra hoja de estilo"), path_xml);
    return nullptr;
  }
  // The stylesheet is a file beside the document or named by its path; an
  // address of another kind is never fetched.
  fs::path hoja(href);
  if (href.find("://") != std::string::npos) {
    *error = TextoError(TEXTO_ENTORNO("No se encuentra la hoja de estilo %s"), href);
    return nullptr;
  }
  if (hoja.is_relative()) hoja = fs::path(path_xml).parent_path() / hoja;
  std::error_code ec;
  if (!fs::is_regular_file(hoja, ec)) {
    *error = TextoError(TEXTO_ENTORNO("No se encuentra la hoja de estilo %s"), hoja.string());
    return nullptr;
  }
  d->hoja = hoja.string();
  if (p_LD != nullptr) DesglosaLogicas(d->doc, p_LD);
  if (p_LD != nullptr) LimitesLegibles(d->doc, p_LD);
  TextosLegibles(d->doc, p_LD);
  ParametrosPagina(d.get(), p_LD);
  return d;
}

bool HazPaginaImpresionXML(const DocumentoImpresion& d, std::string* path_html, std::string* error) {
  path_html->clear();
  error->clear();
  std::string texto;
  std::string motivo;
  bool no_valida = false;
  if (!TransformaAislado(d, &texto, &motivo, &no_valida)) {
    *error = no_valida ? TextoError(TEXTO_ENTORNO("La hoja de estilo %s no es válida: %s"), d.hoja, motivo)
                       : TextoError(TEXTO_ENTORNO("La hoja de estilo %s no se puede aplicar: %s"), d.hoja, motivo);
    return false;
  }
  fs::path html(d.path_xml);
  html.replace_extension(".html");
  if (EscribeReemplazandoXML(html.string(), texto) != 0) {
    *error = TextoError(TEXTO_ENTORNO("No se puede escribir %s"), html.string());
    return false;
  }
  *path_html = html.string();
  return true;
}

bool PaginaImpresionXML(const std::string& path_xml, const LOGICAL_DEVICE* p_LD, std::string* path_html,
                        std::string* error) {
  path_html->clear();
  const std::shared_ptr<DocumentoImpresion> d = PreparaPaginaImpresionXML(path_xml, p_LD, error);
  return d != nullptr && HazPaginaImpresionXML(*d, path_html, error);
}
