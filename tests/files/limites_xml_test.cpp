// The limits node of a setting in the settings document: option lists and
// ranges by setting type, written into the setting's element as the document
// will hold them.

#include "files/limites_xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/motor_xml.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Textos;

// Each test puts a setting named "AJ" in the device, passes that name and the bare "setting"
// element to CreaLimitesAjusteXML, and compares the element's serialized text with the expected
// XML. The device and the document are tied by the pointer NuevoDocumento copies, so a new device
// calls for a new document after it.
class LimitesXML : public prueba::DispositivoXML {
 public:
  void SetUp() override {
    DispositivoXML::SetUp();
    NuevoDocumento();
  }
  // An empty document whose root is the "setting" element the node goes in.
  void NuevoDocumento() {
    // Closing comes before p_documento is overwritten, the last moment the previous tree can still
    // be reached through doc.
    doc.Cierra();
    doc.p_documento = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    // xmlNewDocNode leaves the node unlinked. Once set as root it belongs to the document, so
    // ajuste is only a borrowed pointer and must not be freed separately.
    ajuste = xmlNewDocNode(doc.p_documento, nullptr, reinterpret_cast<const xmlChar*>("setting"), nullptr);
    xmlDocSetRootElement(doc.p_documento, ajuste);
    doc.p_LD = ld;
  }
  // The setting element as the file holds it.
  std::string Ajuste() const {
    xmlBufferPtr b = xmlBufferCreate();
    // Level 0 and format 0 add no indentation or line breaks, which lets the expected texts be
    // plain one-line strings.
    xmlNodeDump(b, doc.p_documento, ajuste, 0, 0);
    // The content is the buffer's own memory, so it is copied into the string before the buffer is
    // freed.
    std::string texto(reinterpret_cast<const char*>(xmlBufferContent(b)));
    xmlBufferFree(b);
    return texto;
  }

  CMeltrixXML doc;
  xmlNodePtr ajuste = nullptr;
};

std::string Lims(const char* min, const char* max, const char* paso) {
  return std::string("<setting><lims><min>") + min + "</min><max>" + max + "</max><step>" + paso +
         "</step></lims></setting>";
}

TEST_F(LimitesXML, EachTypeGetsItsOptionsOrItsRange) {
  struct Fila {
    const char* nombre;
    // Creation is deferred because the table is built once, while each row needs its setting in
    // the device made for that row.
    std::function<void(LimitesXML&)> crea;  // makes "AJ"
    std::string xml;
  };
  const auto enumerado = [](int32_t tipo) {
    // Captured by value: tipo is gone by the time the row runs.
    return [=](LimitesXML& f) { f.Enum("AJ", tipo, {-3, 20}); };
  };
  const std::string dos_opciones =
      "<setting><enum id=\"0\"><eval id=\"Opcion -3\">-3</eval><eval id=\"Opcion 20\">20</eval></enum></setting>";
  const auto real = [](int32_t tipo, LIMITES_FLOAT lim) {
    return [=](LimitesXML& f) { f.Float("AJ", tipo, lim); };
  };
  // Two unit variants: the first one's limits are the ones written.
  const auto real_unidades = [](int32_t tipo) {
    return [=](LimitesXML& f) {
      NODO_AJUSTE* a = prueba::Ajuste(f.ld, f.grp, "AJ", tipo, true);
      LIMITES_FLOAT* lim = tipo == DFLOAT_CON_UNIDBIT ? f.Registro<ADIC_FLOAT_UNIDBIT>(a, 4)->lim
                                                      : f.Registro<ADIC_FLOAT_UNID3FASES>(a, 4)->lim;
      // The last field gives the decimals written: this variant yields 1.0, 10.0 and 0.5, while
      // the second would yield three decimals, so a mix-up shows in the text.
      lim[0] = LIMITES_FLOAT{1.0f, 10.0f, 0.5f, 1.0f, 1};
      lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.001f, 0.5f, 3};
    };
  };
  const auto con_factor = [](int32_t tipo) {
    return [=](LimitesXML& f) {
      // With factor 1000 the range 0.1 to 2.0 becomes 100.0 to 2000.0 and the step stays 0.1. The
      // RG_FIX type keeps 0.1 to 2.0.
      NODO_AJUSTE* a = f.Float("AJ", tipo, LIMITES_FLOAT{0.1f, 2.0f, 0.1f, 1.0f, 1});
      a->inf_adic.p_adic_float_fac->factor = 1000.0f;
    };
  };
  const auto sin_limites = [](int32_t tipo, int32_t ancho) {
    return [=](LimitesXML& f) { f.Simple("AJ", tipo, ancho); };
  };
  const Fila filas[] = {
      {"DDWORDENUM NO and SI",
       [](LimitesXML& f) {
         NODO_AJUSTE* a = f.Enum("AJ", DDWORDENUM, {0, 1});
         prueba::Copia(a->inf_adic.p_adic_dword_enum->p_ops_enum[0].texto, "NO");
         prueba::Copia(a->inf_adic.p_adic_dword_enum->p_ops_enum[1].texto, "SI");
       },
       "<setting><enum id=\"0\"><eval id=\"NO\">0</eval><eval id=\"SI\">1</eval></enum></setting>"},
      {"DDWORDENUM_RESET", enumerado(DDWORDENUM_RESET), dos_opciones},
      {"DDWORDENUM_MED", enumerado(DDWORDENUM_MED), dos_opciones},
      {"DDWORDENUM_SEN", enumerado(DDWORDENUM_SEN), dos_opciones},
      {"a list of length 0", [](LimitesXML& f) { f.Enum("AJ", DDWORDENUM, {}); },
       "<setting><enum id=\"0\"/></setting>"},
      {"option text taken as text",
       [](LimitesXML& f) {
         // The text holds the characters XML must escape inside an attribute, so writing it raw
         // would break the expected element.
         NODO_AJUSTE* a = f.Enum("AJ", DDWORDENUM, {5});
         prueba::Copia(a->inf_adic.p_adic_dword_enum->p_ops_enum[0].texto, "<a & \"b\">");
       },
       "<setting><enum id=\"0\"><eval id=\"&lt;a &amp; &quot;b&quot;&gt;\">5</eval></enum></setting>"},
      {"DDWORDENUM_CON_UNIDBIT both lists", [](LimitesXML& f) { f.EnumUnidBit("AJ", {0, 1}, {7}); },
       "<setting><enum id=\"0\"><eval id=\"Opcion 0\">0</eval><eval id=\"Opcion 1\">1</eval></enum>"
       "<enum id=\"1\"><eval id=\"Opcion 7\">7</eval></enum></setting>"},
      {"DDWORDENUM_CON_UNIDBIT without a second list", [](LimitesXML& f) { f.EnumUnidBit("AJ", {3}, {}); },
       "<setting><enum id=\"0\"><eval id=\"Opcion 3\">3</eval></enum></setting>"},
      {"DFLOAT", real(DFLOAT, {0.05f, 100.0f, 0.01f, 1.0f, 2}), Lims("0.05", "100.00", "0.01")},
      {"DFACTOR_DE_FLOAT", real(DFACTOR_DE_FLOAT, {1.0f, 5.0f, 1.0f, 1.0f, 0}), Lims("1", "5", "1")},
      {"DFACTOR_DE_FLOAT_CON_SELECTOR", real(DFACTOR_DE_FLOAT_CON_SELECTOR, {0.5f, 2.0f, 0.25f, 1.0f, 2}),
       Lims("0.50", "2.00", "0.25")},
      {"DFLOAT_CON_UNIDBIT", real_unidades(DFLOAT_CON_UNIDBIT), Lims("1.0", "10.0", "0.5")},
      {"DFLOAT_CON_UNID3FASES", real_unidades(DFLOAT_CON_UNID3FASES), Lims("1.0", "10.0", "0.5")},
      {"DFLOAT_CON_FAC scales the range, not the step", con_factor(DFLOAT_CON_FAC), Lims("100.0", "2000.0", "0.1")},
      {"DFLOAT_CON_FAC_RG_FIX as stored", con_factor(DFLOAT_CON_FAC_RG_FIX), Lims("0.1", "2.0", "0.1")},
      {"DINT32",
       [](LimitesXML& f) {
         // The whole record is replaced, so its two data pointers are read from the old one and
         // carried over.
         NODO_AJUSTE* a = f.Simple("AJ", DINT32, 4);
         *a->inf_adic.p_adic_int32 = ADIC_INT32{-5, 5, 1, 0, a->inf_adic.p_adic_int32->p_datos_Rele,
                                                a->inf_adic.p_adic_int32->p_datos_PC};
       },
       Lims("-5", "5", "1")},
      {"DBOOL", [](LimitesXML& f) { f.Bool("AJ"); }, "<setting/>"},
      {"DHHMM00", sin_limites(DHHMM00, 3), "<setting/>"},
      {"DDIR_IP", sin_limites(DDIR_IP, 4), "<setting/>"},
      {"DDIR_MAC", sin_limites(DDIR_MAC, 6), "<setting/>"},
      {"DOS8XASCII", sin_limites(DOS8XASCII, 128), "<setting/>"},
      {"DBYTEENUM", enumerado(DBYTEENUM), "<setting/>"},
      {"DSDS", [](LimitesXML& f) { prueba::Ajuste(f.ld, f.grp, "AJ", DSDS, false); }, "<setting/>"},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.nombre);
    // Every row creates "AJ", so each starts from a fresh device. The document follows, since it
    // stores the pointer to that device.
    NuevoDispositivo();
    NuevoDocumento();
    f.crea(*this);
    CreaLimitesAjusteXML(&doc, "AJ", ajuste);
    EXPECT_EQ(Ajuste(), f.xml);
    // Types without limits leave the element empty and raise no report either.
    EXPECT_EQ(Informes(), Textos{});
  }
}

TEST_F(LimitesXML, NothingIsWrittenForWhatIsNotASetting) {
  Enum("AJ", DDWORDENUM, {0});
  struct Caso {
    const char* acro;
    Textos informes;
  } casos[] = {
      {"AJS", {"stat == D_AJUSTE"}},
      {"NADA", {"p_result != NULL"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acro);
    // Clearing the reports makes each row compare only its own.
    host().Clear();
    CreaLimitesAjusteXML(&doc, c.acro, ajuste);
    EXPECT_EQ(Ajuste(), "<setting/>");
    EXPECT_EQ(Informes(), c.informes);
  }
  host().Clear();
  // "AJ" is a valid list setting here, which leaves the null element as the sole cause of the
  // report.
  CreaLimitesAjusteXML(&doc, "AJ", nullptr);
  EXPECT_EQ(Informes(), Textos{"FALSE"});
}

}  // namespace

}  // namespace SETARA_ID_UNICO
