#pragma once
namespace bv {
class TfmMain;
// "Créer la sauvegarde" and the compression level box.
void RegisterBackupTab(TfmMain& form);
void btMakeSaveClick(TfmMain& form);
}  // namespace bv
