#pragma once
// The request list an export hands the settings document: every setting of
// a device and every table of it, the PC copy at its defaults packed in
// communication form, named as the session layer names the elements. Also
// the folder of presentation files a save needs.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/globales.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"

namespace prueba {

struct PeticionXML {
  std::vector<std::string> nombres;
  std::vector<std::vector<uint8_t>> valores;
  std::vector<const NODO_AJUSTE*> ajustes;  // the setting of each element
  std::vector<char*> p_nombres;
  std::vector<uint8_t*> p_valores;
  std::vector<uint8_t> colocados;

  int32_t n() const { return static_cast<int32_t>(nombres.size()); }
  // The arrays EscribeAjustes takes, pointing into this object.
  void Prepara() {
    p_nombres.clear();
    p_valores.clear();
    for (std::string& s : nombres) p_nombres.push_back(s.data());
    for (auto& v : valores) p_valores.push_back(v.data());
    colocados.assign(nombres.size(), 0);
  }
};

inline PeticionXML PeticionTodosLosAjustes(LOGICAL_DEVICE* ld) {
  PeticionXML p;
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  for (NODO_AJUSTE* a : ajustes) {
    const int32_t tam = Dame_tam_dato_COM(a);
    if (tam <= 0 || a->inf_adic.p == nullptr) continue;
    const int32_t tablas = a->tiene_tablas && ld->n_tablas > 0 ? std::min<int32_t>(ld->n_tablas, 32) : 1;
    PonValorPorDefecto(a, 0, tablas, false, false);
    for (int32_t t = 0; t < tablas; ++t) {
      std::vector<uint8_t> valor(static_cast<std::size_t>(tam), 0);
      void* elemento = DamePunteroValorAjuste(a, t, LOCAL);
      if (elemento == nullptr || !ValorAjusteABufferCom(valor.data(), elemento, a, tam)) continue;
      p.nombres.push_back(a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + a->acro_aju : std::string(a->acro_aju));
      p.valores.push_back(std::move(valor));
      p.ajustes.push_back(a);
    }
  }
  p.Prepara();
  return p;
}

// The DTD, stylesheet and pictures a save copies, in carpeta, named as the
// configuration names them; the module's paths point at them.
inline void FicherosPresentacion(const std::filesystem::path& carpeta) {
  std::filesystem::create_directories(carpeta);
  for (const char* nombre : {"docvantor.dtd", "docvantor.xslt", "apagado.bmp", "encendido.bmp", "vantor.bmp"})
    std::ofstream(carpeta / nombre, std::ios::binary) << "<x/>";
  PathDtdXml() = (carpeta / "docvantor.dtd").string();
  PathXslXml() = (carpeta / "docvantor.xslt").string();
}

// The settings document's template: every section, empty.
constexpr const char* kPlantillaXML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docvantor>\n<settings/>\n<faults/>\n<historicals/>\n<events/>\n"
    "<tabbeddatas/>\n<model/>\n<magoffset/>\n</docvantor>\n";

}  // namespace prueba
