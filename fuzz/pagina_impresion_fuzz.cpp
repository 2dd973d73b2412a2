// Feeds arbitrary bytes to the print's page maker: after a first byte that
// chooses the role, the rest is the print document (beside a small
// stylesheet) or the stylesheet (named by a small document). Either gives a
// page or says why; it never says both. The stylesheet is applied in a
// process of its own, within the page's limits.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/pagina_impresion.h"
#include "fuzz/fuzz_comun.h"

namespace {

constexpr const char* kHoja =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body>"
    "<xsl:for-each select=\"//setting\"><p><xsl:value-of select=\"name\"/>: <xsl:value-of select=\"value/@tvalue\"/>"
    "</p></xsl:for-each></body></html></xsl:template></xsl:stylesheet>";
constexpr const char* kDocumento =
    "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" href=\"hoja.xslt\"?>"
    "<docvantor><settings><sgroup id=\"A\"><setting id=\"B\"><name>B</name><value type=\"BOOL\" tvalue=\"SI\">1</value>"
    "</setting></sgroup></settings></docvantor>";

const uint8_t* B(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  if (n == 0) return 0;
  // A stylesheet that would run long is stopped well before the fuzzer's
  // own time-out.
  static const bool limitado = [] {
    FijaLimitesPaginaImpresion({std::chrono::milliseconds(2000), std::size_t{64} << 20});
    return true;
  }();
  (void)limitado;
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const bool hoja = (datos[0] & 1) != 0;
  const std::string path = hoja ? entorno.Escribe("doc.xml", B(kDocumento), std::char_traits<char>::length(kDocumento))
                                : entorno.Escribe("doc.xml", datos + 1, n - 1);
  if (hoja) {
    entorno.Escribe("hoja.xslt", datos + 1, n - 1);
  } else {
    entorno.Escribe("hoja.xslt", B(kHoja), std::char_traits<char>::length(kHoja));
  }
  std::string html;
  std::string error;
  const bool bien = PaginaImpresionXML(path, nullptr, &html, &error);
  if (bien == html.empty() || bien != error.empty()) __builtin_trap();
  entorno.Olvida();
  return 0;
}
