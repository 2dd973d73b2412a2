/*
 * Fills combo boxes from option tables so that a row is identified by its item data and not by its
 * position. The fillers check the combo, clear it, check their source and then add the rows, so a
 * bad source leaves the combo empty. Rows enter either at a fixed index or through AnadeFila,
 * which honours the mark left by MarcaComboOrdenado; the mark must be set before filling, since
 * rows already present are not sorted again. SeleccionaOpcionCombo then finds a row by its data.
 */
#include "widgets/combos_opciones.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstring>

#include "widgets/controles.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"

namespace {

// A dynamic property of the combo; one that was never marked reads as false.
constexpr char kOrdenado[] = "comboOrdenado";
constexpr int kMaxFilasEnum = 12;
constexpr int kFilasNumeradas = 18;

// A record's text field, never read past its end.
template <std::size_t N>
QString Texto(const char (&campo)[N]) {
  // A field with no NUL inside gives all its N bytes.
  return QString::fromUtf8(campo, static_cast<qsizetype>(strnlen(campo, N)));
}

void AnadeFila(QComboBox* combo, const QString& texto, int32_t valor) {
  int fila = combo->count();
  // The scan stops at the first row that sorts after the text, so equal texts stay in the order
  // they came: with rows "Alfa" and "Beta", adding "beta" puts it at row 2.
  if (combo->property(kOrdenado).toBool()) {
    fila = 0;
    while (fila < combo->count() && QString::compare(combo->itemText(fila), texto, Qt::CaseInsensitive) <= 0) ++fila;
  }
  combo->insertItem(fila, texto, QVariant(valor));
}

bool HayCombo(QComboBox* combo) {
  if (combo == nullptr) AsercionFallida(__FILE__, __LINE__, "p_combo != NULL");
  return combo != nullptr;
}

bool ListaLegible(int32_t num_ops, const OPCION_ENUM* p_ops) {
  // A null table is accepted when it has no options; a negative count is refused whatever the
  // pointer.
  const bool legible = num_ops >= 0 && (p_ops != nullptr || num_ops == 0);
  if (!legible) AsercionFallida(__FILE__, __LINE__, "::AfxIsValidAddress (p_ops_enum, num_ops * sizeof (opsenum) )");
  return legible;
}

void LlenaDosFilas(QComboBox* combo, const QString& texto_0, const QString& texto_1) {
  // In a combo marked as sorted the row number is not the value: "OR" 0 and "AND" 1 end with "AND"
  // at row 0, still carrying 1.
  AnadeFila(combo, texto_0, 0);
  AnadeFila(combo, texto_1, 1);
  AjustaCombo(combo, 2);
}

void LlenaComboDosTextos(QComboBox* combo, const NODO_AJUSTE* p_ajuste) {
  if (!HayCombo(combo)) return;
  combo->clear();
  const ADIC_BOOL* r = p_ajuste != nullptr ? p_ajuste->inf_adic.p_adic_bool : nullptr;
  if (r == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_ajuste->inf_adic.p_adic_bool != NULL");
    return;
  }
  LlenaDosFilas(combo, Texto(r->texto_0), Texto(r->texto_1));
}

}  // namespace

void MarcaComboOrdenado(QComboBox* combo) {
  if (combo != nullptr) combo->setProperty(kOrdenado, true);
}

void LlenaComboBool(QComboBox* combo, const NODO_AJUSTE* p_ajuste) {
  LlenaComboDosTextos(combo, p_ajuste);
}

void LlenaComboBitSimple(QComboBox* combo, const NODO_AJUSTE* p_ajuste) {
  LlenaComboDosTextos(combo, p_ajuste);
}

void LlenaComboOpcionesEnum(QComboBox* combo, const OPCION_ENUM* p_ops_enum, int32_t num_ops) {
  if (!HayCombo(combo)) return;
  combo->clear();
  if (!ListaLegible(num_ops, p_ops_enum)) return;
  // The position is given outright, so the sorted mark has no effect here.
  for (int32_t i = 0; i < num_ops; ++i) combo->insertItem(i, Texto(p_ops_enum[i].texto), QVariant(p_ops_enum[i].valor));
  AjustaCombo(combo, std::min(num_ops, kMaxFilasEnum));
}

void LlenaComboEnum(QWidget* dialogo, const NODO_AJUSTE* p_ajuste, int id_control) {
  if (p_ajuste == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_ajuste != NULL");
    return;
  }
  const INF_ADIC_AJUSTE& ia = p_ajuste->inf_adic;
  int32_t num_ops = 0;
  const OPCION_ENUM* ops = nullptr;
  bool en_su_posicion = true;
  // The type is judged before the combo is looked up, so an unsupported type leaves its present
  // rows alone. A null record does not return here: the combo is still cleared before ia.p is
  // tested.
  switch (p_ajuste->tipo_aj) {
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      if (ia.p_adic_dword_enum != nullptr) {
        num_ops = ia.p_adic_dword_enum->num_ops;
        ops = ia.p_adic_dword_enum->p_ops_enum;
      }
      break;
    case DDWORDENUM_MED:
      if (ia.p_adic_dword_enum_Med != nullptr) {
        num_ops = ia.p_adic_dword_enum_Med->num_ops;
        ops = ia.p_adic_dword_enum_Med->p_ops_enum;
      }
      en_su_posicion = false;
      break;
    case DDWORDENUM_SEN:
      if (ia.p_adic_dword_enum_Sen != nullptr) {
        num_ops = ia.p_adic_dword_enum_Sen->num_ops;
        ops = ia.p_adic_dword_enum_Sen->p_ops_enum;
      }
      en_su_posicion = false;
      break;
    default:
      SwitchFallido(__FILE__, __LINE__);
      AsercionFallida(__FILE__, __LINE__, "p_combo != NULL");
      return;
  }
  // The cast gives null both for a missing control and for one that is not a combo, so one report
  // covers the two cases.
  auto* combo = qobject_cast<QComboBox*>(dialogo != nullptr ? ItemDialogo(dialogo, id_control) : nullptr);
  if (!HayCombo(combo)) return;
  combo->clear();
  if (ia.p == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_ajuste->inf_adic.p != NULL");
    return;
  }
  if (!ListaLegible(num_ops, ops)) return;
  for (int32_t i = 0; i < num_ops; ++i) {
    if (en_su_posicion) {
      combo->insertItem(i, Texto(ops[i].texto), QVariant(ops[i].valor));
    } else {
      AnadeFila(combo, Texto(ops[i].texto), ops[i].valor);
    }
  }
  AjustaCombo(combo, std::min(num_ops, kMaxFilasEnum));
}

void LlenaComboOpcionesNumeradas(QWidget* dialogo, int id_control, int32_t num_ops, const OPCION_ENUM* p_ops_enum,
                                 bool numeradas) {
  auto* combo = qobject_cast<QComboBox*>(dialogo != nullptr ? ItemDialogo(dialogo, id_control) : nullptr);
  if (!HayCombo(combo)) return;
  combo->clear();
  if (!ListaLegible(num_ops, p_ops_enum)) return;
  for (int32_t i = 0; i < num_ops; ++i) {
    const OPCION_ENUM& op = p_ops_enum[i];
    const QString texto = Texto(op.texto);
    // Value 7 gives "07 - " before its text. The two digits make text order match number order
    // from 0 to 99 in a sorted combo; 100 would fall between 10 and 11.
    AnadeFila(combo, numeradas ? QString::fromStdString(Formato("%02d - ", op.valor)) + texto : texto, op.valor);
  }
  AjustaCombo(combo, kFilasNumeradas);
}

void LlenaComboNoSi(QComboBox* combo) {
  if (!HayCombo(combo)) return;
  combo->clear();
  LlenaDosFilas(combo, QStringLiteral("No"), QStringLiteral("Si"));
}

void LlenaComboOrAnd(QComboBox* combo) {
  if (!HayCombo(combo)) return;
  combo->clear();
  LlenaDosFilas(combo, QStringLiteral("OR"), QStringLiteral("AND"));
}

void LlenaComboNS(QComboBox* combo) {
  if (!HayCombo(combo)) return;
  combo->clear();
  LlenaDosFilas(combo, QString::fromUtf8(Traduce("N")), QString::fromUtf8(Traduce("S")));
}

void LlenaComboOpcionesEDFisica(QComboBox* combo, const OPCION_BIT* p_ops_0_1, int32_t bit) {
  if (!HayCombo(combo)) return;
  combo->clear();
  if (p_ops_0_1 == nullptr || bit < 0) {
    AsercionFallida(__FILE__, __LINE__, "p_ops_0_1 != NULL && bit >= 0");
    return;
  }
  // Only a negative bit is refused above: the table must have more than bit entries.
  LlenaDosFilas(combo, Texto(p_ops_0_1[bit].texto_0), Texto(p_ops_0_1[bit].texto_1));
}

bool SeleccionaOpcionCombo(QComboBox* combo, int32_t valor) {
  if (combo == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow (p_combo->m_hWnd)");
    return false;
  }
  const int fila = combo->findData(QVariant(valor));
  if (fila >= 0) {
    combo->setCurrentIndex(fila);
    return true;
  }
  // The selection stays as it was, unlike in SeleccionaComboPorDato, which clears it.
  AsercionFallida(__FILE__, __LINE__, Formato("Opción no encontrada:valor=%d", valor).c_str());
  return false;
}
