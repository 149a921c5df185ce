/*
 * Builds the program's property dialog. It is a fixed-size dialog with four tab pages of edits,
 * check boxes, radio buttons and combo boxes, plus OK and Cancel. Settings move between the
 * settings_ structure and the controls: ShowSettings copies them in, and ReadControls copies them
 * back through tables of member pointers paired with controls. The updating_ flag keeps
 * account-combo changes made by code from reaching AccountTextChanged, so only user edits are
 * reported. Tab captions are fitted to the dialog's width by trying smaller padding and tighter
 * letter spacing, and this is redone on font changes once built_ is set.
 */
#include "app/gui/untProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QVBoxLayout>
#include "widgets/gui_support.h"
#include "app/form_design.h"
#include "platform/code_page.h"

namespace lw::gui {

namespace {

using namespace property_design;

// Captions in this file are UTF-8 literals and go through this.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

QLineEdit* NamedEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QLabel* BuddyLabel(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(Utf8(caption), parent);
  label->setBuddy(buddy);
  return label;
}

QPushButton* BrowseButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(ButtonIcon(QStringLiteral("browse")), Utf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Without auto-default, Enter with a browse button focused still goes to the dialog's default OK
  // button instead of pressing browse.
  button->setAutoDefault(false);
  return button;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(Utf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QRadioButton* NamedRadio(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QRadioButton(Utf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// An extension edit and a folder edit with its browse button, in a group.
QGroupBox* FileGroup(QWidget* parent, const char* title, const char* extCaption, QLineEdit* extEdit,
                     const char* dirCaption, QLineEdit* dirEdit, QPushButton* browse) {
  auto* group = new QGroupBox(Utf8(title), parent);
  auto* grid = new QGridLayout(group);
  extEdit->setParent(group);
  dirEdit->setParent(group);
  browse->setParent(group);
  // Grid layout: the extension label spans row 0, the short edit sits left in row 1, the folder
  // label spans row 2, and row 3 holds the folder edit and browse button. Only column 0 stretches,
  // so the button keeps its own width.
  extEdit->setFixedWidth(kShortEditWidth);
  grid->addWidget(BuddyLabel(group, extCaption, extEdit), 0, 0, 1, 2);
  grid->addWidget(extEdit, 1, 0, Qt::AlignLeft);
  grid->addWidget(BuddyLabel(group, dirCaption, dirEdit), 2, 0, 1, 2);
  grid->addWidget(dirEdit, 3, 0);
  grid->addWidget(browse, 3, 1);
  grid->setColumnStretch(0, 1);
  return group;
}

}  // namespace

TfrmProperty::TfrmProperty(const SettingsStore& store, WindowSeam& seam, QWidget* parent)
    : QDialog(parent), PropertyForm(store, seam) {
  setObjectName(QStringLiteral("frmProperty"));
  setWindowTitle(Utf8("Logwright のプロパティ"));
  // Dialog frame with a title and close button only; together with setFixedSize the window cannot
  // be resized.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  ApplyFormFont(this);
  setFixedSize(kClientWidth, kClientHeight);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(kMargin, kMargin, kClientWidth - 2 * kMargin,
                            kClientHeight - kButtonBar - kMargin);
  // Four captions share the width of a small dialog: none hidden behind
  // scroll arrows, and a face wider than the design's elides rather than
  // clips.
  PageControl1->setUsesScrollButtons(false);
  PageControl1->setElideMode(Qt::ElideRight);
  // The tabs are built in this order, which is also their caption order on the bar.
  BuildNiftyTab();
  BuildDatulaTab();
  BuildHeaderTab();
  BuildProgramTab();
  // Fitting needs all four captions present, so it follows the last Build call.
  FitTabCaptions();
  // From here on, changeEvent refits on font changes. Before this point PageControl1 and the tabs
  // may not exist yet.
  built_ = true;

  btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setToolTip(Utf8("設定の変更を有効にします"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Utf8("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setToolTip(Utf8("設定の変更を取り消します"));
  // The 25-pixel buttons are centred vertically in the button bar. Cancel's right edge is one
  // margin from the dialog's right side, and OK sits one margin further left. With a width of 400
  // and a margin of 8, Cancel starts at 295 and OK at 190, leaving an 8-pixel gap.
  const int buttonTop = kClientHeight - kButtonBar + (kButtonBar - 25) / 2;
  btnCancel->setGeometry(kClientWidth - kMargin - 97, buttonTop, 97, 25);
  btnOK->setGeometry(kClientWidth - 2 * kMargin - 2 * 97, buttonTop, 97, 25);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  for (QLineEdit* edit : {edtLogDir, edtUpDir, edtImpDir, edtDatulaDir, cmbDatulaAccount->lineEdit()}) {
    ShowTextFromStart(edit);
  }
  // Fills the controls from settings_ at construction, so the dialog already holds the stored
  // values before its first show.
  ShowSettings();
}

void TfrmProperty::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The form's font is set before its controls exist.
  if (event->type() == QEvent::FontChange && built_) FitTabCaptions();
}

void TfrmProperty::FitTabCaptions() {
  // As much padding as the captions leave room for, a few pixels a side at
  // most; a face too wide even without it has its letters drawn closer
  // together, and only then is a caption elided.
  constexpr int kMostPadding = 6;
  constexpr int kMostTightening = 1;
  QTabBar* bar = PageControl1->tabBar();
  // The captions must fit in two pixels less than the tab widget's width.
  const int room = PageControl1->width() - 2;
  // The width each tab asks for, as the tab bar works it out. Measured in
  // the dialog's own font: on a change of font the tab bar may not have
  // taken it yet.
  QFont captions;  // only the spacing is the tab bar's own
  auto fits = [&] {
    QFont shown = font();
    shown.setLetterSpacing(QFont::AbsoluteSpacing, captions.letterSpacing());
    const QFontMetrics metrics(shown);
    int used = 0;
    // Each tab is measured as Qt measures it. The text size counts '&' as a mnemonic marker rather
    // than a letter, the style's horizontal and vertical tab spacing is added, and
    // sizeFromContents turns that content into the full tab width, including the padding from the
    // style sheet.
    for (int i = 0; i < bar->count(); ++i) {
      QStyleOptionTab tab;
      tab.initFrom(bar);
      tab.shape = bar->shape();
      tab.text = bar->tabText(i);
      const QSize text = metrics.size(Qt::TextShowMnemonic, tab.text);
      const QSize content(text.width() + bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &tab, bar),
                          text.height() + bar->style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &tab, bar));
      used += bar->style()->sizeFromContents(QStyle::CT_TabBarTab, &tab, content, bar).width();
    }
    return used <= room;
  };
  // The search runs padding 6 down to 0 at normal spacing, then 6 down to 0 again at one pixel
  // tighter spacing, stopping at the first fit. If padding 2 fits only when tightened, the result
  // is spacing -1 with 2px sides. If nothing fits, it ends at spacing -1 with no padding, and
  // elision handles the rest.
  for (int tightening = 0; tightening <= kMostTightening; ++tightening) {
    // A fresh font each pass keeps one attempt's spacing from carrying into the next.
    captions = QFont();
    if (tightening > 0) captions.setLetterSpacing(QFont::AbsoluteSpacing, -tightening);
    bar->setFont(captions);
    for (int side = kMostPadding; side >= 0; --side) {
      // Vertical padding stays at 3px and only the side padding shrinks. fits() measures through
      // the tab bar's style, so each value tried here is the one measured.
      PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px %1px; }").arg(side));
      if (fits()) return;
    }
  }
}

// Download and upload each get an extension and folder group, followed by the user ID edit. The
// trailing stretch keeps the controls at the top of the page.
void TfrmProperty::BuildNiftyTab() {
  tabNifty = new QWidget;
  tabNifty->setObjectName(QStringLiteral("tabNifty"));
  PageControl1->addTab(tabNifty, Utf8("Niftyファイル"));
  auto* layout = new QVBoxLayout(tabNifty);

  edtLogExt = NamedEdit(tabNifty, "edtLogExt");
  edtLogDir = NamedEdit(tabNifty, "edtLogDir");
  btnLogBrouse = BrowseButton(tabNifty, "btnLogBrouse", "参照(&R)");
  layout->addWidget(FileGroup(tabNifty, "ダウンロード", "ファイルの拡張子(&L):", edtLogExt,
                              "ファイルを置くフォルダ(&D):", edtLogDir, btnLogBrouse));

  edtUpExt = NamedEdit(tabNifty, "edtUpExt");
  edtUpDir = NamedEdit(tabNifty, "edtUpDir");
  btnUpBrouse = BrowseButton(tabNifty, "btnUpBrouse", "参照(&B)");
  layout->addWidget(FileGroup(tabNifty, "アップロード", "ファイルの拡張子(&U):", edtUpExt,
                              "ファイルを置くフォルダ(&F):", edtUpDir, btnUpBrouse));

  edtMyID = NamedEdit(tabNifty, "edtMyID");
  layout->addWidget(BuddyLabel(tabNifty, "自分の Nifty ID(&I):", edtMyID));
  layout->addWidget(edtMyID);
  layout->addStretch(1);

  connect(btnLogBrouse, &QPushButton::clicked, this, &TfrmProperty::btnLogBrouseClick);
  connect(btnUpBrouse, &QPushButton::clicked, this, &TfrmProperty::btnUpBrouseClick);
}

void TfrmProperty::BuildDatulaTab() {
  tabDatula = new QWidget;
  tabDatula->setObjectName(QStringLiteral("tabDatula"));
  PageControl1->addTab(tabDatula, Utf8("Datulaファイル"));
  auto* layout = new QVBoxLayout(tabDatula);

  edtImpExt = NamedEdit(tabDatula, "edtImpExt");
  edtImpDir = NamedEdit(tabDatula, "edtImpDir");
  btnImpBrouse = BrowseButton(tabDatula, "btnImpBrouse", "参照(&B)");
  QGroupBox* importGroup = FileGroup(tabDatula, "インポート/エクスポート", "ファイルの拡張子(&U):", edtImpExt,
                                     "ファイルを置くフォルダ(&F):", edtImpDir, btnImpBrouse);
  // The format sits beside the short extension edit, where the row has room.
  cmbImportFormat = new QComboBox(importGroup);
  cmbImportFormat->setObjectName(QStringLiteral("cmbImportFormat"));
  // The item text doubles as the stored value: ReadControls saves currentText, and ShowSettings
  // selects by ImportFormatItem's index.
  for (const std::string& item : ImportFormatItems()) cmbImportFormat->addItem(QString::fromStdString(item));
  auto* grid = static_cast<QGridLayout*>(importGroup->layout());
  grid->removeWidget(edtImpExt);
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(edtImpExt);
  formatRow->addSpacing(16);
  formatRow->addWidget(BuddyLabel(importGroup, "形式(&M):", cmbImportFormat));
  formatRow->addWidget(cmbImportFormat);
  formatRow->addStretch(1);
  grid->addLayout(formatRow, 1, 0, 1, 2);
  layout->addWidget(importGroup);

  auto* box = new QGroupBox(Utf8("Datulaのメイルボックス"), tabDatula);
  auto* boxLayout = new QVBoxLayout(box);
  radRWoutbox = NamedRadio(box, "radRWoutbox", "送信控えのファイルを直接読み書きする(&O)");
  radRWdraft = NamedRadio(box, "radRWdraft", "草稿のファイルを直接読み書きする(&D)");
  radRWno = NamedRadio(box, "radRWno", "メイルボックスの直接の読み書きはしない(&N)");
  radRWoutbox->setChecked(true);
  cmbDatulaAccount = new QComboBox(box);
  cmbDatulaAccount->setObjectName(QStringLiteral("cmbDatulaAccount"));
  // The user may type an account that is not in the list, and typing never adds an item.
  cmbDatulaAccount->setEditable(true);
  cmbDatulaAccount->setInsertPolicy(QComboBox::NoInsert);
  Label8 = BuddyLabel(box, "対象アカウント(&A):", cmbDatulaAccount);
  Label8->setObjectName(QStringLiteral("Label8"));
  edtDatulaDir = NamedEdit(box, "edtDatulaDir");
  // Display only: it is filled by ShowDatulaDir, cannot be edited, is greyed out and is left out
  // of the focus chain.
  edtDatulaDir->setReadOnly(true);
  edtDatulaDir->setEnabled(false);
  edtDatulaDir->setFocusPolicy(Qt::NoFocus);
  boxLayout->setSpacing(4);
  boxLayout->addWidget(radRWoutbox);
  boxLayout->addWidget(radRWdraft);
  boxLayout->addWidget(radRWno);
  // Label and field side by side: the page is too short for a row of each.
  auto* accountGrid = new QGridLayout;
  accountGrid->addWidget(Label8, 0, 0);
  accountGrid->addWidget(cmbDatulaAccount, 0, 1);
  accountGrid->addWidget(new QLabel(Utf8("ファイルの置かれているフォルダ:"), box), 1, 0);
  accountGrid->addWidget(edtDatulaDir, 1, 1);
  accountGrid->setColumnStretch(1, 1);
  boxLayout->addLayout(accountGrid);
  layout->addWidget(box);
  layout->addStretch(1);

  connect(btnImpBrouse, &QPushButton::clicked, this, &TfrmProperty::btnImpBrouseClick);
  for (QRadioButton* radio : {radRWoutbox, radRWdraft, radRWno}) {
    // Each radio refreshes the account controls, which are enabled only while radRWno is
    // unchecked.
    connect(radio, &QRadioButton::clicked, this, &TfrmProperty::radRWnoClick);
  }
  // This signal also fires when code clears or sets the combo; cmbDatulaAccountChange filters
  // those cases through updating_.
  connect(cmbDatulaAccount, &QComboBox::currentTextChanged, this, &TfrmProperty::cmbDatulaAccountChange);
}

void TfrmProperty::BuildHeaderTab() {
  tabHeader = new QWidget;
  tabHeader->setObjectName(QStringLiteral("tabHeader"));
  PageControl1->addTab(tabHeader, Utf8("メイルヘッダ"));
  auto* grid = new QGridLayout(tabHeader);
  // Column 0 is at least 16 pixels wide. This is the indent for the two Newsgroups options that
  // depend on chkNewsgroups.
  grid->setColumnMinimumWidth(0, 16);
  chkNewsgroups = NamedCheck(tabHeader, "chkNewsgroups", "Newsgroups: を出力する(&G)");
  chkNewsLower = NamedCheck(tabHeader, "chkNewsLower", "Newsgroups: は小文字で出力する(&L)");
  chkNewsX = NamedCheck(tabHeader, "chkNewsX", "Newsgroups: に X- を付ける(&X)");
  chkInReplyTo = NamedCheck(tabHeader, "chkInReplyTo", "In-Reply-To: を出力する(&I)");
  chkReferences = NamedCheck(tabHeader, "chkReferences", "References: を出力する(&R)");
  chkRichSubject = NamedCheck(tabHeader, "chkRichSubject", "Subject: に会議室情報を付加する(&S)");
  chkNoDupRe = NamedCheck(tabHeader, "chkNoDupRe", "重なった Re: を整理する(&D)");
  chkForum = NamedCheck(tabHeader, "chkForum", "X-NIFTY-Nntp-Forum: を出力する(&F)");
  chkRoomName = NamedCheck(tabHeader, "chkRoomName", "X-NIFTY-Nntp-Mesname: を出力する(&M)");
  chkRoomNumber = NamedCheck(tabHeader, "chkRoomNumber", "X-NIFTY-Nntp-Number: を出力する(&N)");
  chkNiftyHeader = NamedCheck(tabHeader, "chkNiftyHeader", "Niftyのヘッダを本文にも出力する(&H)");
  const std::vector<QCheckBox*> rows{chkNewsgroups, chkNewsLower,   chkNewsX,  chkInReplyTo,
                                     chkReferences, chkRichSubject, chkNoDupRe, chkForum,
                                     chkRoomName,   chkRoomNumber,  chkNiftyHeader};
  int row = 0;
  for (QCheckBox* box : rows) {
    const bool indented = box == chkNewsLower || box == chkNewsX;
    // Indented boxes sit in column 1 spanning one column, and the rest span both columns from
    // column 0. The stretch row after the last box pushes them all to the top.
    grid->addWidget(box, row++, indented ? 1 : 0, 1, indented ? 1 : 2);
  }
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  // The room number is visited before the room name.
  QWidget* previous = chkForum;
  // The chain becomes Forum, room number, room name, header, although the grid lists the room name
  // first.
  for (QCheckBox* box : {chkRoomNumber, chkRoomName, chkNiftyHeader}) {
    setTabOrder(previous, box);
    previous = box;
  }
}

void TfrmProperty::BuildProgramTab() {
  tabProgram = new QWidget;
  tabProgram->setObjectName(QStringLiteral("tabProgram"));
  PageControl1->addTab(tabProgram, Utf8("プログラムの挙動"));
  auto* layout = new QVBoxLayout(tabProgram);
  chkDispGraph = NamedCheck(tabProgram, "chkDispGraph", "会議室ごとの発言数をグラフ表示する(G)");
  chkConvertNow = NamedCheck(tabProgram, "chkConvertNow", "ファイルをドロップしたらすぐ変換を開始する(&I)");
  chkQuitWhenDone = NamedCheck(tabProgram, "chkQuitWhenDone", "変換が完了したら終了する(&Q)");
  layout->addWidget(chkDispGraph);
  layout->addWidget(chkConvertNow);
  layout->addWidget(chkQuitWhenDone);
  layout->addStretch(1);
}

void TfrmProperty::ShowSettings() {
  // The room-name and room-number boxes are set through SwitchSettingControls like the other
  // switches.
  for (const auto& [field, edit] : TextSettingControls(*this)) edit->setText(FromStored(settings_.*field));
  // SetAccountText rather than setEditText, so loading the stored account is not reported as a
  // user change.
  SetAccountText(FromStored(settings_.DatulaAccount));
  cmbImportFormat->setCurrentIndex(static_cast<int>(ImportFormatItem(settings_.ImportFormat)));
  for (const auto& [field, box] : SwitchSettingControls(*this)) box->setChecked(settings_.*field);
  SetRadio(radRWoutbox, settings_.RWoutbox);
  SetRadio(radRWdraft, settings_.RWdraft);
  SetRadio(radRWno, settings_.RWno);
}

void TfrmProperty::ReadControls() {
  // This is the inverse of ShowSettings. The three radios are stored as three separate booleans.
  for (const auto& [field, edit] : TextSettingControls(*this)) settings_.*field = ToStored(edit->text());
  settings_.DatulaAccount = ToStored(cmbDatulaAccount->currentText());
  settings_.ImportFormat = ToStored(cmbImportFormat->currentText());
  for (const auto& [field, box] : SwitchSettingControls(*this)) settings_.*field = box->isChecked();
  settings_.RWoutbox = radRWoutbox->isChecked();
  settings_.RWdraft = radRWdraft->isChecked();
  settings_.RWno = radRWno->isChecked();
}

void TfrmProperty::SetRadio(QRadioButton* button, bool on) {
  // Checking one button lets auto-exclusivity uncheck the others. The account controls are then
  // refreshed to match.
  if (on) {
    button->setChecked(true);  // the group clears the other two
    radRWnoClick();
    return;
  }
  // Switching one off leaves the others alone, so that a store with all
  // three off shows none selected.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
}

void TfrmProperty::SetAccountText(const QString& text) {
  updating_ = true;
  // Clearing the index first lets the edit text be an account that is not in the list, without an
  // item being selected.
  cmbDatulaAccount->setCurrentIndex(-1);
  cmbDatulaAccount->setEditText(text);
  updating_ = false;
}

void TfrmProperty::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow runs on every show of the dialog, not only the first.
  FormShow();
}

std::string TfrmProperty::AccountText() const { return ToStored(cmbDatulaAccount->currentText()); }

std::string TfrmProperty::DatulaDirText() const { return ToStored(edtDatulaDir->text()); }

void TfrmProperty::ListAccounts(const std::vector<std::string>& captions, const std::string& text) {
  updating_ = true;
  // Clearing and refilling the list emits text changes, which updating_ suppresses. The account
  // text is then restored and the enabled state refreshed.
  cmbDatulaAccount->clear();
  for (const std::string& caption : captions) cmbDatulaAccount->addItem(FromStored(caption));
  updating_ = false;
  SetAccountText(FromStored(text));
  radRWnoClick();
}

void TfrmProperty::ShowDatulaDir(const std::string& folder) { edtDatulaDir->setText(FromStored(folder)); }

void TfrmProperty::radRWnoClick() {
  const bool enabled = !radRWno->isChecked();
  cmbDatulaAccount->setEnabled(enabled);
  Label8->setEnabled(enabled);
}

void TfrmProperty::cmbDatulaAccountChange() {
  // Only changes the user makes are reported, with the text converted by ToStored.
  if (!updating_) AccountTextChanged(AccountText());
}

void TfrmProperty::btnLogBrouseClick() { Browse(edtLogDir); }
void TfrmProperty::btnUpBrouseClick() { Browse(edtUpDir); }
void TfrmProperty::btnImpBrouseClick() { Browse(edtImpDir); }

void TfrmProperty::Browse(QLineEdit* edit) {
  // The folder dialog starts from the edit's current text. A cancelled choice leaves the edit
  // unchanged.
  const std::optional<std::string> chosen = BrowseFolder(ToStored(edit->text()));
  if (chosen) edit->setText(FromStored(*chosen));
}

}  // namespace lw::gui
