#pragma once
// The settings a PUQ-kind record is scaled with, read from the device's own
// model: the rated current of its active table in the device copy, read from
// the device when the model holds none yet.

#include <string>

#include "comms/conversores_oscilos.h"

struct LOGICAL_DEVICE;

class AjustesEquipoPUQ : public AjustesOsciloPUQ {
 public:
  explicit AjustesEquipoPUQ(LOGICAL_DEVICE* p_LD) : p_LD_(p_LD) {}
  std::string Matricula() const override;
  // A setting the device copy does not hold yet reads 0.
  bool ValorAjuste(const char* acronimo, float* valor) override;
  bool PideAjustes() override;

 private:
  LOGICAL_DEVICE* p_LD_;
};

// Makes every protocol object without settings of its own take its device
// model's; the program's start-up calls it.
void InstalaAjustesOsciloPUQ();
