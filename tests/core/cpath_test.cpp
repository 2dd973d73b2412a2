/*
 * Checks CPath, which splits a path text into folder, name, extension and arguments and puts them
 * together again, and two free functions for the separator at a path's end. Most tests work on
 * text alone, with paths that need not exist. The last one uses a fixture with a folder of its
 * own, because existence, size and times are read from real files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/CPath.h"
#include "platform/process_info.h"
#include "tests/support/test_support.h"

namespace {

TEST(CPath, SplitsAndComposes) {
  struct Caso {
    const char* texto;
    const char* carpeta;
    const char* nombre;
    // The extension starts after the last dot, so "informe.2023.xml" gives "informe.2023" and
    // "xml". A dot at the very start belongs to the name, as in ".perfil", and one at the very end
    // is dropped.
    const char* extension;
    std::vector<std::string> partes;
    // Relative means having a folder that does not start at the root. A bare "informe" has no
    // folder, so it is neither relative nor local.
    bool relativa;
    bool local;
    const char* compuesta;
  } casos[] = {
      {"/Datos/Ajustes/informe.2023.xml", "/Datos/Ajustes/", "informe.2023", "xml", {"Datos", "Ajustes"}, false, true,
       "/Datos/Ajustes/informe.2023.xml"},
      {"\"/Datos/Ajustes/informe.2023.xml\"", "/Datos/Ajustes/", "informe.2023", "xml", {"Datos", "Ajustes"}, false,
       true, "/Datos/Ajustes/informe.2023.xml"},
      {"informe", "", "informe", "", {}, false, false, "informe"},
      {"tmp/a.b", "tmp/", "a", "b", {"tmp"}, true, false, "tmp/a.b"},
      {"a.", "", "a", "", {}, false, false, "a"},
      {"/home/u/.perfil", "/home/u/", ".perfil", "", {"home", "u"}, false, true, "/home/u/.perfil"},
      {"/datos/", "/datos/", "", "", {"datos"}, false, true, "/datos/"},
      // A backslash is part of a name, not a separator.
      {"/e/EST\\MEDS.txt", "/e/", "EST\\MEDS", "txt", {"e"}, false, true, "/e/EST\\MEDS.txt"},
      {"", "", "", "", {}, false, false, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    CPath ruta(c.texto);
    // The text is kept exactly as given, quotes included. Only the composed path loses the quotes
    // or a final dot.
    EXPECT_EQ(ruta.Texto(), c.texto);
    EXPECT_EQ(ruta.Carpeta(), c.carpeta);
    EXPECT_EQ(ruta.Nombre(), c.nombre);
    EXPECT_EQ(ruta.Extension(), c.extension);
    EXPECT_EQ(ruta.NumDirectorios(), static_cast<int>(c.partes.size()));
    for (std::size_t i = 0; i < c.partes.size(); ++i) EXPECT_EQ(ruta.Directorio(static_cast<int>(i)), c.partes[i]);
    // An index one past the last folder gives an empty text.
    EXPECT_EQ(ruta.Directorio(static_cast<int>(c.partes.size())), "");
    EXPECT_EQ(ruta.EsRelativa(), c.relativa);
    EXPECT_EQ(ruta.EsLocal(), c.local);
    EXPECT_EQ(ruta.ComponeRuta(false, false), c.compuesta);
    EXPECT_STREQ(ruta.RutaCompleta(), c.compuesta);
  }
}

TEST(CPath, NameAndExtensionTexts) {
  CPath con("/x/informe.2023.xml");
  // The dot comes only with an extension, so a name without one gets no stray dot at its end.
  EXPECT_EQ(con.ExtensionConPunto(), ".xml");
  EXPECT_EQ(con.NombreConExtension(), "informe.2023.xml");
  EXPECT_TRUE(con.TieneNombre());
  CPath sin("/x/informe");
  EXPECT_EQ(sin.ExtensionConPunto(), "");
  EXPECT_EQ(sin.NombreConExtension(), "informe");
  CPath carpeta("/x/");
  EXPECT_FALSE(carpeta.TieneNombre());
  EXPECT_EQ(carpeta.Directorio(), "/x/");
}

TEST(CPath, WholePathAsFolder) {
  // With the second argument true nothing is split off as a name: ".v2" stays part of the folder,
  // and the missing final separator is added.
  CPath ruta("/datos/proyecto.v2", true, false);
  EXPECT_EQ(ruta.Carpeta(), "/datos/proyecto.v2/");
  EXPECT_EQ(ruta.Nombre(), "");
  EXPECT_EQ(ruta.Extension(), "");
  CPath relativa("tmp", true, false);
  EXPECT_EQ(relativa.Carpeta(), "tmp/");
  EXPECT_TRUE(relativa.EsRelativa());
}

TEST(CPath, AbsoluteAndRelativeForms) {
  CPath relativa("tmp/a.b");
  // The base folder may end in a separator or not; the result has exactly one at the join.
  EXPECT_EQ(relativa.RutaAbsoluta("/w"), "/w/tmp/a.b");
  EXPECT_EQ(relativa.RutaAbsoluta("/w/"), "/w/tmp/a.b");
  // An empty text is the answer when no form can be given: here without a base, below for a path
  // that already has the form asked for.
  EXPECT_EQ(relativa.RutaAbsoluta(""), "");
  EXPECT_EQ(relativa.RutaRelativa("/w"), "");
  // The dots are resolved as text: ".." takes "v" off "/w/v" and "." vanishes, which leaves
  // "/w/x/a.b".
  EXPECT_EQ(CPath("../x/./a.b").RutaAbsoluta("/w/v"), "/w/x/a.b");
  // A bare name is joined to the base too, although EsRelativa is false for it.
  EXPECT_EQ(CPath("informe").RutaAbsoluta("/w"), "/w/informe");

  CPath absoluta("/w/tmp/a.b");
  EXPECT_EQ(absoluta.RutaAbsoluta("/w"), "");
  struct Caso {
    const char* desde;
    const char* esperado;
  } casos[] = {{"/w", "tmp/a.b"}, {"/w/", "tmp/a.b"}, {"/w/tmp", "a.b"}, {"/w/otra", "../tmp/a.b"}, {"/", "w/tmp/a.b"}};
  // From "/w/otra" the common part is "/w", so the result climbs once with ".." and then goes down
  // into "tmp".
  for (const Caso& c : casos) EXPECT_EQ(absoluta.RutaRelativa(c.desde), c.esperado) << c.desde;
  // A folder's relative form has no final separator, and the base folder itself becomes ".".
  EXPECT_EQ(CPath("/w/tmp/").RutaRelativa("/w"), "tmp");
  EXPECT_EQ(CPath("/w/").RutaRelativa("/w"), ".");
}

TEST(CPath, ArgumentsAreParsedAndRebuilt) {
  CPath ruta;
  // Each switch keeps its leading character, its name and the value after it. The quotes hold "x
  // y" together and are not part of the value.
  ruta.PonArgumentos("/a 1 -b \"x y\" /c");
  ASSERT_EQ(ruta.NumArgumentos(), 3);
  const auto& a = ruta.Argumentos();
  EXPECT_EQ(a[0].nombre, "a");
  EXPECT_EQ(a[0].valor, "1");
  EXPECT_EQ(a[0].cambio, '/');
  EXPECT_EQ(a[1].nombre, "b");
  EXPECT_EQ(a[1].valor, "x y");
  EXPECT_EQ(a[1].cambio, '-');
  EXPECT_EQ(a[2].nombre, "c");
  EXPECT_EQ(a[2].valor, "");
  EXPECT_EQ(a[2].cambio, '/');
  // With true the name is given, without it the value. Index 3 is past the last of three arguments
  // and gives an empty text.
  EXPECT_EQ(ruta.ArgumentosTexto(1, true), "b");
  EXPECT_EQ(ruta.ArgumentosTexto(1), "x y");
  EXPECT_EQ(ruta.ArgumentosTexto(3), "");

  // The search ignores both the switch character and the case, so "-B" finds "b".
  EXPECT_EQ(ruta.BuscaArgumento("-B"), 1);
  EXPECT_EQ(ruta.BuscaArgumento("d"), -1);
  EXPECT_EQ(ruta.BuscaArgumento(""), -1);

  // A change of the list makes the text be rebuilt from it.
  ruta.PonArgumento("c", "2");
  // Index -1 asks for the whole text. An argument already present gets its new value in place, and
  // a value with a space gets its quotes back.
  EXPECT_EQ(ruta.ArgumentosTexto(-1), "/a 1 -b \"x y\" /c 2");
  // A name not yet in the list goes to its end, with the switch character it was given.
  ruta.PonArgumento("-d", "z");
  ruta.QuitaArgumento(0);
  // An index past the end changes nothing.
  ruta.QuitaArgumento(9);
  EXPECT_EQ(ruta.ArgumentosTexto(-1), "-b \"x y\" /c 2 -d z");
  // An empty value does not remove the argument; the switch stays without a value.
  ruta.PonArgumento("c", "");
  EXPECT_EQ(ruta.ArgumentosTexto(-1), "-b \"x y\" /c -d z");
}

TEST(CPath, ArgumentParsingEdges) {
  struct Caso {
    const char* texto;
    // The expected names and values, in order. A word without a switch has an empty name, a value
    // whose quote is never closed is lost, and both dashes of "--doble" are left out of the name.
    std::vector<std::pair<std::string, std::string>> esperado;
  } casos[] = {
      {"  /a   /b  ", {{"a", ""}, {"b", ""}}},
      {"suelto", {{"", "suelto"}}},
      {"-x \"sin cierre", {{"x", ""}}},
      {"-x \"\" /y", {{"x", ""}, {"y", ""}}},
      {"--doble valor", {{"doble", "valor"}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    CPath ruta;
    ruta.PonArgumentos(c.texto);
    ASSERT_EQ(ruta.NumArgumentos(), static_cast<int>(c.esperado.size()));
    for (std::size_t i = 0; i < c.esperado.size(); ++i) {
      EXPECT_EQ(ruta.Argumentos()[i].nombre, c.esperado[i].first);
      EXPECT_EQ(ruta.Argumentos()[i].valor, c.esperado[i].second);
    }
  }
}

TEST(CPath, PathFollowedByArguments) {
  // With the third argument true, what follows the path is parsed as arguments. The quotes round
  // the path are needed here, since its folder contains a space.
  CPath ruta("\"/opt/mi programa/setara\" -cmd check /r \"/tmp/a b.txt\"", false, true);
  EXPECT_EQ(ruta.Carpeta(), "/opt/mi programa/");
  EXPECT_EQ(ruta.Nombre(), "setara");
  EXPECT_EQ(ruta.ArgumentosTexto(-1), "-cmd check /r \"/tmp/a b.txt\"");
  EXPECT_EQ(ruta.NumArgumentos(), 2);
  EXPECT_EQ(ruta.ArgumentosTexto(1), "/tmp/a b.txt");
  // Composing with arguments drops the quotes of the path but keeps those of the argument.
  EXPECT_EQ(ruta.ComponeRuta(true, false), "/opt/mi programa/setara -cmd check /r \"/tmp/a b.txt\"");
}

TEST(CPath, SpecialPathsOfTheProcess) {
  CPath ejecutable(CPath::kEjecutable);
  EXPECT_EQ(ejecutable.ComponeRuta(false, false), platform::ExecutablePath());
  const auto argumentos = platform::ProcessArguments();
  ASSERT_FALSE(argumentos.empty());
  CPath linea;
  EXPECT_EQ(linea.PonRutaEspecial(CPath::kLineaComandos), 0);
  EXPECT_EQ(linea.ComponeRuta(false, false), argumentos[0]);
  // The arguments depend on how the test program was started, so the check only asks that both
  // sides agree on whether there are some.
  EXPECT_EQ(linea.NumArgumentos() > 0, argumentos.size() > 1);
  CPath otro("/x/y.z");
  // An unknown kind of path is answered with 4 instead of 0, and the object keeps the path it had.
  EXPECT_EQ(otro.PonRutaEspecial(5), 4);
  EXPECT_EQ(otro.Texto(), "/x/y.z");
}

TEST(CPath, CopyKeepsEveryPart) {
  CPath a("/x/y/z.txt");
  a.PonArgumentos("-k v");
  // The result is not used; the call has the folders counted before the copy, which must then
  // still give them by index.
  a.NumDirectorios();
  CPath b;
  b = a;
  EXPECT_EQ(b.Directorio(1), "y");
  EXPECT_EQ(b.ArgumentosTexto(0), "v");
  EXPECT_EQ(b.Extension(), "txt");
}

TEST(CPath, TrailingSeparators) {
  EXPECT_EQ(AnadeSeparadorFinal("/a/b"), "/a/b/");
  EXPECT_EQ(AnadeSeparadorFinal("/a/b/"), "/a/b/");
  // An empty path stays empty, as adding a separator would turn it into the root.
  EXPECT_EQ(AnadeSeparadorFinal(""), "");
  EXPECT_EQ(QuitaSeparadorFinal("/a/b/"), "/a/b");
  EXPECT_EQ(QuitaSeparadorFinal("/a/b"), "/a/b");
  // The root keeps its separator, because without it nothing would be left.
  EXPECT_EQ(QuitaSeparadorFinal("/"), "/");
}

class CPathFicheros : public prueba::PruebaConEntorno {};

TEST_F(CPathFicheros, ExistenceSizeAndTimes) {
  prueba::EscribeFichero(dir() / "f.dat", "12345");
  CPath fichero((dir() / "f.dat").string());
  EXPECT_TRUE(fichero.ExisteFichero());
  // This looks only at the folder part of the path, not at the file.
  EXPECT_TRUE(fichero.ExisteCarpeta());
  uint64_t tam = 0;
  ASSERT_TRUE(fichero.TamanoFichero(&tam));
  EXPECT_EQ(tam, 5u);
  EXPECT_EQ(fichero.InfoFichero().enlaces, 1u);
  int64_t escritura = 0;
  // Kind 2 is the time of the last write, compared with what the system reports. Kind 0 is only
  // required to be positive.
  ASSERT_TRUE(fichero.FechaFichero(&escritura, 2));
  struct stat datos {};
  ASSERT_EQ(::stat((dir() / "f.dat").c_str(), &datos), 0);
  EXPECT_EQ(escritura, datos.st_mtime);
  int64_t creacion = 0;
  EXPECT_TRUE(fichero.FechaFichero(&creacion, 0));
  EXPECT_GT(creacion, 0);
  EXPECT_EQ(fichero.RutaLarga(), (dir() / "f.dat").string());

  CPath falta((dir() / "no.dat").string());
  EXPECT_FALSE(falta.ExisteFichero());
  EXPECT_FALSE(falta.TamanoFichero(&tam));
  // The size still held 5 from the file above, so this shows that a failure sets it to zero.
  EXPECT_EQ(tam, 0u);
  EXPECT_FALSE(CPath(dir().string() + "/").ExisteFichero());  // no name
  EXPECT_FALSE(CPath(dir().string() + "/").LeeInfoFichero());
  // The same path has no file to find, but its folder part exists.
  EXPECT_TRUE(CPath(dir().string() + "/").ExisteCarpeta());
  EXPECT_TRUE(CPath("relativa/x").Volumen().empty());
}

}  // namespace
