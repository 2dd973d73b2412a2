#pragma once
// Reading the program's and its tools' sources as text, for the tests that
// look for opens of files outside the doors of platform/: comments and
// literals blanked, a call's arguments read whole, each source visited.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace escaneo {

inline const std::filesystem::path kFuentes = SETARA_DIR_FUENTES;

// The folders of the program and of its separate tools and libraries.
inline const char* const kCarpetas[] = {"app",      "views", "widgets", "sessions", "files",         "protocol",
                                        "profiles", "comms", "model",   "core",     "platform",      "tools/sclmerge",
                                        "libs/fichero", "libs/pictjoin"};

// The text with its comments blanked out (line breaks kept, so that offsets
// still give lines), and with the insides of its string and character
// literals blanked too when asked.
inline std::string SinComentarios(const std::string& t, bool sin_literales = false) {
  std::string r = t;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const char c = r[i];
    if (c == '"' || c == '\'') {
      // A raw string runs to its own closing delimiter.
      if (c == '"' && i > 0 && r[i - 1] == 'R') {
        const std::size_t abre = r.find('(', i);
        if (abre == std::string::npos) break;
        const std::string cierre = ")" + r.substr(i + 1, abre - i - 1) + "\"";
        const std::size_t fin = r.find(cierre, abre);
        if (fin == std::string::npos) break;
        if (sin_literales)
          for (std::size_t k = abre; k < fin; ++k)
            if (r[k] != '\n') r[k] = ' ';
        i = fin + cierre.size() - 1;
        continue;
      }
      for (++i; i < r.size() && r[i] != c && r[i] != '\n'; ++i) {
        const bool escape = r[i] == '\\';
        if (sin_literales) r[i] = ' ';
        if (escape && i + 1 < r.size()) {
          ++i;
          if (sin_literales) r[i] = ' ';
        }
      }
    } else if (c == '/' && i + 1 < r.size() && r[i + 1] == '/') {
      for (; i < r.size() && r[i] != '\n'; ++i) r[i] = ' ';
    } else if (c == '/' && i + 1 < r.size() && r[i + 1] == '*') {
      const std::size_t fin = r.find("*/", i + 2);
      const std::size_t hasta = fin == std::string::npos ? r.size() : fin + 2;
      for (; i < hasta; ++i)
        if (r[i] != '\n') r[i] = ' ';
      --i;
    }
  }
  return r;
}

// The arguments of the call whose '(' is at `abre`, split at the commas of
// its own level.
inline std::vector<std::string> Argumentos(const std::string& t, std::size_t abre) {
  std::vector<std::string> args(1);
  int nivel = 0;
  for (std::size_t i = abre; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"' || c == '\'') {
      const std::size_t inicio = i;
      for (++i; i < t.size() && t[i] != c; ++i)
        if (t[i] == '\\') ++i;
      args.back() += t.substr(inicio, i - inicio + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      if (nivel++ == 0) continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--nivel == 0) break;
    } else if (c == ',' && nivel == 1) {
      args.emplace_back();
      continue;
    }
    args.back() += c;
  }
  return args;
}

inline std::string Recorta(std::string s) {
  const auto blanco = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blanco));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), blanco).base(), s.end());
  return s;
}

inline bool EsDeNombre(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The word stands in the text whole, not as part of a longer name.
inline bool Palabra(const std::string& texto, const std::string& palabra) {
  for (std::size_t p = texto.find(palabra); p != std::string::npos; p = texto.find(palabra, p + 1)) {
    const bool antes = p == 0 || !EsDeNombre(texto[p - 1]);
    const bool despues = p + palabra.size() >= texto.size() || !EsDeNombre(texto[p + palabra.size()]);
    if (antes && despues) return true;
  }
  return false;
}

// Flags of an open written out as the system's constants (O_...), which
// tell what the open does; a variable's, or a call's, do not.
inline bool BanderasLiterales(const std::string& banderas) {
  bool alguna = false;
  for (std::size_t i = 0; i < banderas.size();) {
    const char c = banderas[i];
    if (EsDeNombre(c)) {
      std::size_t fin = i;
      while (fin < banderas.size() && (EsDeNombre(banderas[fin]) || banderas[fin] == ':')) ++fin;
      const std::string nombre = banderas.substr(i, fin - i);
      if (nombre.rfind("O_", 0) != 0) return false;
      alguna = true;
      i = fin;
    } else if (c == '|' || c == '(' || c == ')' || std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i;
    } else {
      return false;
    }
  }
  return alguna;
}

inline std::string Lee(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The test relay's program: a separate program the tests start, which reads
// the files its commands name. Its sources are those its build lists, each
// with the header of the same name.
inline std::vector<std::string> FuentesRele() {
  namespace fs = std::filesystem;
  const std::string cmake = Lee(kFuentes / "tests/relay/CMakeLists.txt");
  std::vector<std::string> fuentes;
  const std::string orden = "add_executable(";
  const std::size_t inicio = cmake.find(orden + "setara_rele ");
  if (inicio == std::string::npos) return fuentes;
  const std::size_t fin = cmake.find(')', inicio);
  std::istringstream lista(cmake.substr(inicio + orden.size(), fin - inicio - orden.size()));
  std::string palabra;
  lista >> palabra;  // the target's name
  while (lista >> palabra) {
    fuentes.push_back("tests/relay/" + palabra);
    const std::string cabecera = "tests/relay/" + fs::path(palabra).stem().string() + ".h";
    if (fs::is_regular_file(kFuentes / cabecera)) fuentes.push_back(cabecera);
  }
  return fuentes;
}

// Each source file of those folders (C and C++ sources and headers), and
// of the test relay's program, with its path from the top of the sources;
// how many were visited.
inline std::size_t ParaCadaFuente(const std::function<void(const std::string&, const std::string&)>& visita) {
  namespace fs = std::filesystem;
  std::size_t leidos = 0;
  for (const std::string& relativo : FuentesRele()) {
    ++leidos;
    visita(relativo, Lee(kFuentes / relativo));
  }
  for (const char* carpeta : kCarpetas) {
    const fs::path raiz = kFuentes / carpeta;
    if (!fs::is_directory(raiz)) continue;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".hpp" && ext != ".cc") continue;
      ++leidos;
      visita(fs::relative(e.path(), kFuentes).generic_string(), Lee(e.path()));
    }
  }
  return leidos;
}

// The line of an offset of the text, from 1.
inline long Linea(const std::string& texto, std::size_t posicion) {
  return 1 + std::count(texto.begin(), texto.begin() + static_cast<long>(posicion), '\n');
}

}  // namespace escaneo
