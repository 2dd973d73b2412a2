#pragma once
// What a shared library offers and needs, read from its dynamic section with
// readelf and ldd: the deliverables export only their own names and load
// nothing of the suite.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace prueba {

inline std::string Ejecuta(const std::string& orden) {
  std::string salida;
  if (std::FILE* p = ::popen(orden.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) salida.append(buf, n);
    ::pclose(p);
  }
  return salida;
}

inline std::vector<std::string> CamposLinea(const std::string& linea) {
  std::vector<std::string> c;
  std::size_t p = 0;
  while (p < linea.size()) {
    const std::size_t q = linea.find_first_not_of(' ', p);
    if (q == std::string::npos) break;
    const std::size_t f = linea.find(' ', q);
    c.push_back(linea.substr(q, f == std::string::npos ? std::string::npos : f - q));
    p = f == std::string::npos ? linea.size() : f;
  }
  return c;
}

// The names the dynamic symbol table defines as global or weak.
inline std::set<std::string> Exportados(const std::string& so) {
  std::set<std::string> nombres;
  const std::string tabla = Ejecuta("readelf --dyn-syms -W '" + so + "'");
  std::size_t p = 0;
  while (p < tabla.size()) {
    const std::size_t f = tabla.find('\n', p);
    const auto c = CamposLinea(tabla.substr(p, f == std::string::npos ? std::string::npos : f - p));
    p = f == std::string::npos ? tabla.size() : f + 1;
    // Num: Value Size Type Bind Vis Ndx Name
    if (c.size() >= 8 && (c[4] == "GLOBAL" || c[4] == "WEAK") && c[6] != "UND") nombres.insert(c[7]);
  }
  return nombres;
}

// Every library the file needs is found, and none is the suite's or lies in
// the build tree.
inline void EsperaSinBibliotecasDeLaSuite(const std::string& so) {
  const std::string dinamica = Ejecuta("readelf -d -W '" + so + "'");
  const std::string ldd = Ejecuta("ldd '" + so + "'");
  ASSERT_NE(dinamica.find("(NEEDED)"), std::string::npos) << dinamica;
  for (const char* ajeno : {"setara", "nucleo", "Qt", "xml2", "ssl", "not found"}) {
    EXPECT_EQ(dinamica.find(ajeno), std::string::npos) << ajeno << "\n" << dinamica;
    EXPECT_EQ(ldd.find(ajeno), std::string::npos) << ajeno << "\n" << ldd;
  }
  EXPECT_EQ(ldd.find(PROJECT_BINARY_DIR), std::string::npos) << ldd;
}

}  // namespace prueba
