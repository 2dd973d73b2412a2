// Every file the program and its tools write opens through the one
// destination rule of platform/: no source of theirs opens a file for writing
// by itself. The sources are read as text and every write-open found outside
// the rule is named with its place.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/core/escaneo_fuentes.h"

namespace {

namespace fs = std::filesystem;

using escaneo::Argumentos;
using escaneo::EsDeNombre;
using escaneo::kFuentes;
using escaneo::Palabra;
using escaneo::Recorta;
using escaneo::SinComentarios;

// The rule itself is the one place that opens a file to write: its walk
// (what the walk found), the replacing write and the crash handler's open.
const std::set<std::string> kRegla = {"platform/door_walk.cpp", "platform/replace_destination.cpp",
                                      "platform/open_for_writing.cpp"};

// Opens of a serial line, which is a device by nature, not a file written:
// the file and how many such opens it holds.
const std::map<std::string, int> kLineasSerie = {
    {"comms/libComBajoNivel.cpp", 1}, {"comms/tapi_funs.cpp", 1}, {"platform/serial_port.cpp", 1}};

// A mode that only reads: a literal beginning with 'r' and without '+'.
bool SoloLee(const std::string& modo) {
  const std::string m = Recorta(modo);
  return m.size() >= 2 && m.front() == '"' && m[1] == 'r' && m.find('+') == std::string::npos;
}

struct Hallazgo {
  std::size_t posicion;
  std::string que;
};

// The argument is empty or a null pointer.
bool Nulo(const std::string& arg) {
  const std::string a = Recorta(arg);
  return a.empty() || a == "nullptr" || a == "NULL" || a == "0";
}

// Libraries that open a file by the name they are given to write it: they
// are handed a descriptor the rule opened instead.
const char* const kLibreriasPorNombre[] = {
    "zipOpen",           "zipOpen64",           "xmlSaveFile",        "xmlSaveFileEnc",
    "xmlSaveFormatFile", "xmlSaveFormatFileEnc", "xmlSaveToFilename", "htmlSaveFile",
    "htmlSaveFileEnc",   "htmlSaveFileFormat",  "xmlOutputBufferCreateFilename", "xmlNewTextWriterFilename",
    "xsltSaveResultToFilename", "setOutputFileName"};

// Qt's writers built on a name rather than on a device (&device).
const char* const kEscritoresQt[] = {"QPdfWriter", "QImageWriter", "QTextDocumentWriter", "QSvgGenerator"};

// Every write-open in a source text: fopen/freopen with a mode that writes
// (or one that is not a literal), a stream type that writes, a copy of a
// file onto another, an open/openat/creat that writes or creates, a Qt file
// opened to write and a Qt saving file; and a library's write by name:
// minizip's archive without file functions of ours, libxml2's and libxslt's
// saves to a file name, zlib's gzopen to write, Qt's printer file, an image
// saved to a name, a Qt writer made on a name.
std::vector<Hallazgo> EscriturasEn(const std::string& fuente) {
  // Calls are looked for where no literal is, their arguments read whole.
  const std::string t = SinComentarios(fuente);
  const std::string codigo = SinComentarios(fuente, true);
  std::vector<Hallazgo> hallados;
  std::vector<std::string> llamadas = {"fopen",  "fopen64", "freopen",    "open",        "openat",   "open64",
                                       "creat",  "copy_file", "gzopen",   "gzopen64",    "zipOpen2", "zipOpen2_64",
                                       "zipOpen3", "save"};
  llamadas.insert(llamadas.end(), std::begin(kLibreriasPorNombre), std::end(kLibreriasPorNombre));
  for (const std::string& nombre : llamadas) {
    for (std::size_t pos = codigo.find(nombre); pos != std::string::npos; pos = codigo.find(nombre, pos + 1)) {
      if (pos > 0 && EsDeNombre(codigo[pos - 1])) continue;
      // An image saved is a member call (QImage, QPixmap, QPicture).
      const bool miembro = (pos > 0 && codigo[pos - 1] == '.') || (pos > 1 && codigo.compare(pos - 2, 2, "->") == 0);
      if (nombre == "save" && !miembro) continue;
      std::size_t abre = pos + nombre.size();
      while (abre < codigo.size() && std::isspace(static_cast<unsigned char>(codigo[abre])) != 0) ++abre;
      if (abre >= codigo.size() || codigo[abre] != '(') continue;
      const std::vector<std::string> args = Argumentos(t, abre);
      std::string todos;
      for (const std::string& a : args) todos += a + ",";
      bool escribe = false;
      if (nombre == "fopen" || nombre == "fopen64" || nombre == "gzopen" || nombre == "gzopen64") {
        escribe = args.size() >= 2 && !SoloLee(args[1]);
      } else if (nombre == "freopen" || nombre == "creat" || nombre == "copy_file") {
        escribe = true;
      } else if (std::find(std::begin(kLibreriasPorNombre), std::end(kLibreriasPorNombre), nombre) !=
                 std::end(kLibreriasPorNombre)) {
        escribe = true;
      } else if (nombre == "zipOpen2" || nombre == "zipOpen2_64" || nombre == "zipOpen3") {
        // Without file functions, or with stdio's, minizip opens the name.
        escribe = args.size() < 4 || Nulo(args[3]) || todos.find("fill_fopen") != std::string::npos;
      } else if (nombre == "save") {
        // Saved to a device (&device) is written through it; with no
        // argument it is a painter's state.
        escribe = !Nulo(args[0]) && Recorta(args[0]).front() != '&';
      } else if (Palabra(todos, "DontCloseHandle") || Palabra(todos, "AutoCloseHandle")) {
        // A Qt file opened on a descriptor the rule opened names no file.
        escribe = false;
      } else if (!miembro && !(pos >= 2 && codigo.compare(pos - 2, 2, "::") == 0 && pos >= 3 &&
                               EsDeNombre(codigo[pos - 3])) &&
                 args.size() > (nombre == "openat" ? 2u : 1u) &&
                 !escaneo::BanderasLiterales(args[nombre == "openat" ? 2 : 1])) {
        // The system's open with its flags in a variable may write anything.
        escribe = true;
      } else {
        for (const char* marca : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "WriteOnly", "ReadWrite",
                                  "Append", "Truncate", "NewOnly"}) {
          if (Palabra(todos, marca)) escribe = true;
        }
      }
      if (escribe) hallados.push_back({pos, nombre + "(" + Recorta(todos.substr(0, todos.size() - 1)) + ")"});
    }
  }
  // Types whose use writes: the streams and Qt's saving file always, Qt's
  // writers when made on a name.
  std::vector<std::string> tipos = {"ofstream",       "fstream",       "wofstream", "wfstream",
                                    "basic_ofstream", "basic_fstream", "QSaveFile"};
  tipos.insert(tipos.end(), std::begin(kEscritoresQt), std::end(kEscritoresQt));
  for (const std::string& tipo : tipos) {
    const bool de_qt = std::find(std::begin(kEscritoresQt), std::end(kEscritoresQt), tipo) != std::end(kEscritoresQt);
    for (std::size_t pos = codigo.find(tipo); pos != std::string::npos; pos = codigo.find(tipo, pos + 1)) {
      if (pos > 0 && EsDeNombre(codigo[pos - 1])) continue;
      if (pos + tipo.size() < codigo.size() && EsDeNombre(codigo[pos + tipo.size()])) continue;
      // The header's name in an include is no use of the type.
      const std::size_t linea = codigo.rfind('\n', pos) + 1;
      if (codigo.compare(linea, 8, "#include") == 0) continue;
      if (!de_qt) {
        hallados.push_back({pos, tipo});
        continue;
      }
      // Made where the statement opens its first parenthesis; a declaration
      // that makes none ends first.
      const std::size_t abre = codigo.find_first_of("(;{}", pos);
      if (abre == std::string::npos || codigo[abre] != '(') continue;
      const std::vector<std::string> args = Argumentos(t, abre);
      if (Nulo(args[0]) || Recorta(args[0]).front() == '&') continue;
      hallados.push_back({pos, tipo + "(" + Recorta(args[0]) + ")"});
    }
  }
  return hallados;
}

// The scanner itself finds each form of write-open and lets reads, the rule's
// own calls and names that only look alike pass.
TEST(EscriturasFuentes, TheScannerFindsEveryFormOfWriteOpen) {
  struct Caso {
    const char* fuente;
    std::size_t hallados;
  };
  const Caso casos[] = {
      {R"(FILE* f = std::fopen(path.c_str(), "wb");)", 1},
      {R"(FILE* f = fopen(p, "a");)", 1},
      {R"(FILE* f = std::fopen(p, "r+b");)", 1},
      {R"(FILE* f = std::fopen(p, modo);)", 1},
      {R"(FILE* f = std::fopen(Nombre(a, b).c_str(),
                                "rb");)", 0},
      {R"(std::ofstream out(path, std::ios::binary);)", 1},
      {R"(std::fstream io(path);)", 1},
      {R"(#include <fstream>
          std::ifstream in(path);)", 0},
      {R"(int fd = ::open(path, O_WRONLY | O_CREAT, 0666);)", 1},
      {R"(int fd = open(path,
                      O_RDWR);)", 1},
      {R"(int fd = ::open(path, O_RDONLY | O_CLOEXEC);)", 0},
      {R"(int fd = ::open(path.c_str(), open_flags, mode);)", 1},
      {R"(int fd = open(path, flags);)", 1},
      {R"(int fd = ::openat(dir, name, Banderas(modo));)", 1},
      {R"(int fd = ::open(path, (O_RDONLY | O_NOCTTY));)", 0},
      {R"(int fd = ::openat(dir, name, O_CREAT | O_EXCL, 0600);)", 1},
      {R"(int fd = creat(path, 0644);)", 1},
      {R"(fs::copy_file(a, b, fs::copy_options::overwrite_existing, ec);)", 1},
      {R"(fichero.open(QIODevice::WriteOnly | QIODevice::Truncate);)", 1},
      {R"(fichero.open(QIODevice::ReadOnly);)", 0},
      {R"(salida.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);)", 0},
      {R"(QSaveFile guardado(ruta);)", 1},
      {R"(// std::fopen(p, "w") in a comment
          /* ::open(p, O_WRONLY) */ int x = 0;)", 0},
      {R"x(const char* texto = "fopen(p, \"w\")";)x", 0},
      {R"(int fd = platform::OpenRegularForWriting(path, O_TRUNC, &error);)", 0},
      {R"(std::FILE* f = platform::OpenRegularFileForWriting(path, "wb");)", 0},
      {R"(int m = ::posix_openpt(O_RDWR | O_NOCTTY);)", 0},
      // Flags that only append still write.
      {R"(int fd = ::open(path, banderas | O_APPEND);)", 1},
      // Libraries handed a name.
      {R"(zipFile z = zipOpen64(archivo.c_str(), APPEND_STATUS_CREATE);)", 1},
      {R"(zipFile z = zipOpen(archivo, 0);)", 1},
      {R"(zipFile z = zipOpen2_64(archivo.c_str(), APPEND_STATUS_CREATE, nullptr, nullptr);)", 1},
      {R"(fill_fopen64_filefunc(&f); zipFile z = zipOpen2_64(p, 0, nullptr, fill_fopen64_filefunc_ptr(&f));)", 1},
      {R"(zipFile z = zipOpen2_64(archivo.c_str(), APPEND_STATUS_CREATE, nullptr, &funciones);)", 0},
      {R"(xmlSaveFormatFileEnc(path.c_str(), doc, "UTF-8", 0);)", 1},
      {R"(int n = xmlSaveFile(path, doc);)", 1},
      {R"(xmlSaveCtxtPtr c = xmlSaveToFilename(path, "UTF-8", 0);)", 1},
      {R"(xmlSaveCtxtPtr c = xmlSaveToFd(fd, "UTF-8", 0);)", 0},
      {R"(htmlSaveFileEnc(path, doc, "UTF-8");)", 1},
      {R"(xsltSaveResultToFilename(path, resultado, estilo, 0);)", 1},
      {R"(xmlOutputBufferPtr b = xmlOutputBufferCreateFilename(path, nullptr, 0);)", 1},
      {R"(gzFile g = gzopen(path, "wb9");)", 1},
      {R"(gzFile g = gzopen(path.c_str(), "rb");)", 0},
      {R"(impresora->setOutputFileName(QString::fromStdString(nombre));)", 1},
      {R"(const bool ok = imagen.save(QString::fromStdString(fichero), "PNG");)", 1},
      {R"(pixmap->save(nombre);)", 1},
      {R"(const bool ok = imagen.save(&salida, formato);)", 0},
      {R"(dc.save(); dc.restore();)", 0},
      {R"(QPdfWriter pdf(QString::fromStdString(path));)", 1},
      {R"(QImageWriter escritor(nombre, "png");)", 1},
      {R"(auto w = std::make_unique<QPdfWriter>(&fichero);)", 0},
      {R"(#include <QPdfWriter>
          std::unique_ptr<QPdfWriter> escritor_;)", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fuente);
    EXPECT_EQ(EscriturasEn(c.fuente).size(), c.hallados);
  }
}

TEST(EscriturasFuentes, NoSourceOpensAFileToWriteOutsideTheDestinationRule) {
  std::vector<std::string> fuera;
  std::map<std::string, int> lineas_serie;
  const std::size_t leidos = escaneo::ParaCadaFuente([&](const std::string& relativo, const std::string& texto) {
    if (kRegla.count(relativo) != 0) return;
    for (const Hallazgo& h : EscriturasEn(texto)) {
      const auto serie = kLineasSerie.find(relativo);
      if (serie != kLineasSerie.end() && h.que.rfind("open(", 0) == 0) {
        ++lineas_serie[relativo];
        continue;
      }
      fuera.push_back(relativo + ":" + std::to_string(escaneo::Linea(texto, h.posicion)) + ": " + h.que);
    }
  });
  EXPECT_GT(leidos, 500u) << "the sources were not found";
  EXPECT_TRUE(fuera.empty()) << "write-opens outside the destination rule:\n" << [&] {
    std::string s;
    for (const std::string& f : fuera) s += "  " + f + "\n";
    return s;
  }();
  // A new open in a serial line's file is looked at again, not let through.
  for (const auto& [fichero, n] : kLineasSerie) EXPECT_EQ(lineas_serie[fichero], n) << fichero;
}

}  // namespace
