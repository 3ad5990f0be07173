#include "copydir.h"

#include "admin/backup.h"
#include "data/dm.h"
#include "data/errors.h"
#include "maintenance.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace mx {

Tfrcopydir::Tfrcopydir(QWidget *owner) : QWidget(nullptr, Qt::Dialog), m_owner(owner) {
    setObjectName(QStringLiteral("frcopydir"));
    setWindowTitle(Texts::Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    prompts = widgetPrompts(this);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            DriveComboBox1->addItem(QDir::toNativeSeparators(v.rootPath()), v.rootPath());

    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirs->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_dirs);
    for (int i = 1; i < m_dirs->columnCount(); ++i)
        DirectoryListBox1->hideColumn(i);
    DirectoryListBox1->header()->hide();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button(QStringLiteral("开始备份"), "Button1");
    Button2 = button(QStringLiteral("开始恢复"), "Button2");
    Button4 = button(QStringLiteral("取消"), "Button4");

    auto *warning = new QLabel(QStringLiteral("请慎重操作!"), this);
    warning->setStyleSheet(QStringLiteral("color: red"));
    StatusBar1 = new QLabel(Texts::Status, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择数据备份磁盘"), this), 0, 0);
    grid->addWidget(DriveComboBox1, 1, 0);
    auto *dirHead = new QHBoxLayout;
    dirHead->addWidget(new QLabel(QStringLiteral("选择数据备份位置"), this));
    dirHead->addStretch();
    dirHead->addWidget(warning);
    grid->addLayout(dirHead, 2, 0);
    grid->addWidget(DirectoryListBox1, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("你选择的数据备份位置是："), this), 4, 0);
    grid->addWidget(Edit1, 5, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Button1, Button2, Button4})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(440, 420);

    auto guarded = [this](void (Tfrcopydir::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                reportError(e, QStringLiteral("Tfrcopydir"));
            }
        };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&Tfrcopydir::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&Tfrcopydir::Button2Click));
    connect(Button4, &QPushButton::clicked, this, guarded(&Tfrcopydir::Button4Click));
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int i) { setFolder(DriveComboBox1->itemData(i).toString()); });
    // the folder model reads the disk in the background: show the chosen folder once its parents are read
    connect(m_dirs, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
        if (m_folder.startsWith(path) && m_folder != path)
            revealFolder();
    });
    // by mouse or keyboard, the current folder of the list is the chosen one
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) {
                if (!i.isValid())
                    return;
                m_folder = m_dirs->filePath(i);
                DirectoryListBox1Change();
            });
}

Tfrcopydir::~Tfrcopydir() = default;

QString Tfrcopydir::folder() const { return m_folder; }

void Tfrcopydir::setFolder(const QString &folder) {
    m_folder = QDir::cleanPath(folder);
    revealFolder();
    DirectoryListBox1Change();
}

void Tfrcopydir::revealFolder() {
    const QModelIndex i = m_dirs->index(m_folder);
    if (!i.isValid())
        return;
    DirectoryListBox1->setCurrentIndex(i);
    DirectoryListBox1->scrollTo(i, QAbstractItemView::PositionAtCenter); // expands its parents
    // the rows of freshly expanded folders are laid out later; scroll once they are
    QTimer::singleShot(0, this, [this] {
        DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

void Tfrcopydir::DirectoryListBox1Change() { Edit1->setText(QDir::toNativeSeparators(m_folder)); }

void Tfrcopydir::FormShow() {
    const QString bak = backupFolderPath(programFolder(), kBackupFolderName);
    QDir().mkpath(bak); // the default place of the copies
    setFolder(bak);
}

void Tfrcopydir::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void Tfrcopydir::showResult(const QString &message, const QString &detail) {
    if (prompts.inform)
        prompts.inform(detail.isEmpty() ? message : message + QLatin1Char('\n') + detail);
}

void Tfrcopydir::Button1Click() {
    Tfrdm *dm = frdm();
    const QString target = m_folder + QLatin1Char('/') + backupFileName(dm->ADOCon.settings());
    if (prompts.inform)
        prompts.inform(Texts::Chosen + QDir::toNativeSeparators(target));
    if (prompts.confirm && !prompts.confirm(Texts::AskBackup))
        return;
    // the online backup reads a consistent copy while the connection stays open
    dm->ATcompany->close();
    const MaintenanceResult r = backupDatabase(dm->ADOCon, m_folder);
    dm->ATcompany->open();
    showResult(r.message, r.detail);
    close();
}

void Tfrcopydir::Button2Click() {
    Tfrdm *dm = frdm();
    const QString source = m_folder + QLatin1Char('/') + backupFileName(dm->ADOCon.settings());
    if (prompts.inform)
        prompts.inform(Texts::Chosen + QDir::toNativeSeparators(source));
    if (prompts.confirm && !prompts.confirm(Texts::AskRestore))
        return;
    // every dataset holds rows of the database being replaced
    for (Dataset *d : dm->datasets())
        d->close();
    // carrying an office's file onto a server takes a while: show how far it has come
    QProgressDialog progress(Texts::Restoring, QString(), 0, 1000, this);
    progress.setObjectName(QStringLiteral("restoreProgress"));
    progress.setWindowTitle(Texts::Caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    const MaintenanceResult r = restoreDatabase(dm->ADOCon, m_folder, [&progress](int permille) {
        progress.setValue(permille);
    });
    progress.hide();
    if (dm->ADOCon.isOpen())
        dm->ATcompany->open();
    showResult(r.message, r.detail);
    close();
}

void Tfrcopydir::Button4Click() { close(); }

void Tfrcopydir::closeEvent(QCloseEvent *e) {
    if (m_owner)
        m_owner->setEnabled(true);
    e->accept();
}

} // namespace mx
