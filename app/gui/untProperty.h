// frmProperty: the properties dialog. It shows and edits the one Settings
// record that the runs read; OK stores it, anything else reloads it.
#pragma once

#include <QDialog>
#include <vector>

#include "app/property_form.h"
#include "app/settings_store.h"
#include "app/window_seam.h"
#include "run/settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace lw::gui {

class TfrmProperty : public QDialog, public PropertyForm {
  Q_OBJECT

 public:
  TfrmProperty(const SettingsStore& store, WindowSeam& seam, QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget* tabNifty;
  QWidget* tabDatula;
  QWidget* tabHeader;
  QWidget* tabProgram;
  QLineEdit* edtLogExt;
  QLineEdit* edtLogDir;
  QPushButton* btnLogBrouse;
  QLineEdit* edtUpExt;
  QLineEdit* edtUpDir;
  QPushButton* btnUpBrouse;
  QLineEdit* edtMyID;
  QLineEdit* edtImpExt;
  QLineEdit* edtImpDir;
  QPushButton* btnImpBrouse;
  // The kind of import file (ImportFormat): item texts are the stored values.
  QComboBox* cmbImportFormat;
  QRadioButton* radRWoutbox;
  QRadioButton* radRWdraft;
  QRadioButton* radRWno;
  QLabel* Label8;
  QComboBox* cmbDatulaAccount;
  QLineEdit* edtDatulaDir;
  QCheckBox* chkNewsgroups;
  QCheckBox* chkNewsLower;
  QCheckBox* chkNewsX;
  QCheckBox* chkInReplyTo;
  QCheckBox* chkReferences;
  QCheckBox* chkRichSubject;
  QCheckBox* chkNoDupRe;
  QCheckBox* chkForum;
  QCheckBox* chkRoomName;
  QCheckBox* chkRoomNumber;
  QCheckBox* chkNiftyHeader;
  QCheckBox* chkDispGraph;
  QCheckBox* chkConvertNow;
  QCheckBox* chkQuitWhenDone;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildNiftyTab();
  void BuildDatulaTab();
  void BuildHeaderTab();
  void BuildProgramTab();
  void FitTabCaptions();

  void radRWnoClick();
  void cmbDatulaAccountChange();
  void btnLogBrouseClick();
  void btnUpBrouseClick();
  void btnImpBrouseClick();
  void Browse(QLineEdit* edit);

  // The record shown in the controls, and read back from them.
  void ShowSettings() override;
  void ReadControls() override;
  std::string AccountText() const override;
  std::string DatulaDirText() const override;
  void ListAccounts(const std::vector<std::string>& captions, const std::string& text) override;
  void ShowDatulaDir(const std::string& folder) override;
  void SetRadio(QRadioButton* button, bool on);
  // Sets the combo box's text without it counting as the user's change.
  void SetAccountText(const QString& text);

  bool updating_ = false;
  bool built_ = false;
};

}  // namespace lw::gui
