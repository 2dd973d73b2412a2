#pragma once
// The command-line tools the file tests run (xmllint, xsltproc, the SQLite
// clients), where the shipped XML files lie in the sources, and the rows of a
// printed page.

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace prueba {

inline std::string DirLocappdat() { return SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/"; }

// Runs the program with its arguments (no shell) and gathers what it writes
// on both outputs; its exit status, -1 when it could not start.
inline int EjecutaHerramienta(const std::vector<std::string>& argumentos, std::string* salida) {
  salida->clear();
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int tubo[2];
  if (::pipe(tubo) != 0) return -1;
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addclose(&acciones, tubo[0]);
  posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&acciones, tubo[1]);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  ::close(tubo[1]);
  if (error == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(tubo[0], buffer, sizeof buffer);
      if (n > 0) {
        salida->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  ::close(tubo[0]);
  if (error != 0) return -1;
  int estado = 0;
  while (::waitpid(pid, &estado, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// xmllint's verdict on a file: the DTD named by its DOCTYPE ("--valid"), a
// given DTD ("--dtdvalid") or a schema ("--schema"). Only local files are
// read.
inline bool ValidaXmllint(const std::string& opcion, const std::string& esquema, const std::string& fichero,
                          std::string* salida) {
  std::vector<std::string> argv = {"xmllint", "--noout", "--nonet", opcion};
  if (!esquema.empty()) argv.push_back(esquema);
  argv.push_back(fichero);
  return EjecutaHerramienta(argv, salida) == 0;
}

// A query on an SQLite database read through Python's sqlite3, a client that
// takes SQLite's text only as UTF-8 (any other bytes fail the query): one
// text per row, its columns joined by '|', NULL as "NULL". -1 when Python
// cannot start, else its exit status; its messages in *filas on a failure.
inline int ConsultaSqliteUtf8(const std::string& base, const std::string& consulta, std::vector<std::string>* filas) {
  static const char kPrograma[] =
      "import sqlite3, sys\n"
      "sys.stdout.reconfigure(encoding='utf-8')\n"
      "for fila in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]):\n"
      "    print('|'.join('NULL' if v is None else str(v) for v in fila))\n";
  std::string salida;
  const int estado = EjecutaHerramienta({"python3", "-c", kPrograma, base, consulta}, &salida);
  filas->clear();
  if (estado != 0) {
    filas->push_back(salida);
    return estado;
  }
  std::size_t p = 0;
  while (p < salida.size()) {
    const std::size_t f = salida.find('\n', p);
    filas->push_back(salida.substr(p, f == std::string::npos ? std::string::npos : f - p));
    p = f == std::string::npos ? salida.size() : f + 1;
  }
  return 0;
}

// The rows of an HTML page's tables as a browser reads them, in document
// order: each cell's text under its class, or under its tag ("th", "td")
// when it has none.
inline std::vector<std::map<std::string, std::string>> FilasTablaHtml(const std::string& html) {
  std::vector<std::map<std::string, std::string>> filas;
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  if (doc == nullptr) return filas;
  std::vector<xmlNodePtr> pendientes{xmlDocGetRootElement(doc)};
  while (!pendientes.empty()) {
    xmlNodePtr n = pendientes.back();
    pendientes.pop_back();
    if (n == nullptr) continue;
    for (xmlNodePtr c = n->last; c != nullptr; c = c->prev) pendientes.push_back(c);
    if (n->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(n->name), "tr") != 0) continue;
    std::map<std::string, std::string> fila;
    for (xmlNodePtr td = n->children; td != nullptr; td = td->next) {
      if (td->type != XML_ELEMENT_NODE) continue;
      xmlChar* clase = xmlGetProp(td, reinterpret_cast<const xmlChar*>("class"));
      xmlChar* texto = xmlNodeGetContent(td);
      const std::string nombre = clase != nullptr ? reinterpret_cast<const char*>(clase)
                                                  : reinterpret_cast<const char*>(td->name);
      if (texto != nullptr) fila[nombre] += reinterpret_cast<const char*>(texto);
      xmlFree(clase);
      xmlFree(texto);
    }
    filas.push_back(fila);
  }
  xmlFreeDoc(doc);
  return filas;
}

}  // namespace prueba
