#pragma once
// The sample installations aimed at the test relay, shared by the tests that
// open live sessions and by the pictures of the roads.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace prueba {

// A copy, in the folder, of a sample installation of data/instalaciones/,
// its placeholder port 24000 replaced by the relay's; its path (empty when
// the copy was not written).
inline std::filesystem::path CopiaInstalacionRele(const std::string& nombre, int puerto,
                                                  const std::filesystem::path& carpeta) {
  std::ifstream origen(std::string(SETARA_DIR_DATOS) + "/instalaciones/" + nombre, std::ios::binary);
  std::string texto((std::istreambuf_iterator<char>(origen)), std::istreambuf_iterator<char>());
  const std::size_t pos = texto.find("24000\t");
  if (pos != std::string::npos) texto.replace(pos, 5, std::to_string(puerto));
  const std::filesystem::path path = carpeta / nombre;
  std::ofstream destino(path, std::ios::binary | std::ios::trunc);
  destino << texto;
  return destino.good() ? path : std::filesystem::path();
}

}  // namespace prueba
