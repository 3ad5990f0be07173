#include "copydir.h"

#include "data/writeguard.h"
#include "shell/ui/windowkit.h"

#include "admin/backup.h"
#include "data/dm.h"
#include "data/errors.h"
#include "maintenance.h"
#include "shell/displayformats.h"
#include "shell/errorkinds.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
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
    markAdministratorWindow(this);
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
    // the folder is chosen in the list above: the box shows it and looks as it behaves
    Edit1->setFocusPolicy(Qt::NoFocus);
    QPalette shown = Edit1->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    Edit1->setPalette(shown);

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
    // the folders are read and sorted in the background, and each batch lays the list out anew:
    // the chosen folder is kept in sight until the operator moves in the list himself
    connect(m_dirs, &QFileSystemModel::layoutChanged, this, &Tfrcopydir::followFolder);
    connect(m_dirs, &QFileSystemModel::rowsInserted, this, &Tfrcopydir::followFolder);
    // by mouse or keyboard, the current folder of the list is the chosen one
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) {
                if (!i.isValid())
                    return;
                const QString path = m_dirs->filePath(i);
                if (path != m_folder)
                    m_followed = true;
                m_folder = path;
                DirectoryListBox1Change();
            });
}

Tfrcopydir::~Tfrcopydir() = default;

namespace {
QString &lastChosenFolder();
} // namespace

QString Tfrcopydir::folder() const { return m_folder; }

void Tfrcopydir::setFolder(const QString &folder) {
    m_folder = QDir::cleanPath(folder);
    m_followed = false;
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

void Tfrcopydir::followFolder() {
    if (m_followed || m_folder.isEmpty())
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_followed)
            return;
        const QModelIndex i = m_dirs->index(m_folder);
        if (!i.isValid())
            return;
        if (DirectoryListBox1->currentIndex() != i)
            DirectoryListBox1->setCurrentIndex(i);
        DirectoryListBox1->scrollTo(i, QAbstractItemView::PositionAtCenter);
    });
}

void Tfrcopydir::DirectoryListBox1Change() {
    Edit1->setText(QDir::toNativeSeparators(m_folder));
    if (m_shown && !m_folder.isEmpty())
        lastChosenFolder() = m_folder;
}

namespace {
// The folder the operator chose last in this run; the window opens on it again, so that a quick
// 开始恢复 reads the folder he last used, not the exit backup's.
QString &lastChosenFolder() {
    static QString folder;
    return folder;
}
} // namespace

void Tfrcopydir::FormShow() {
    const QString bak = backupFolderPath(programFolder(), kBackupFolderName);
    QDir().mkpath(bak); // the default place of the copies
    const QString last = lastChosenFolder();
    setFolder(!last.isEmpty() && QFileInfo(last).isDir() ? last : bak);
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

void Tfrcopydir::showResult(const QString &message, const QString &detail, const QString &engine) {
    // the engine's own words go to the error log, the operator reads the cause in his
    if (!engine.isEmpty() && frdm()->ADOCon.isOpen()) {
        try {
            appendErrorLog(frdm()->ADOCon, {QStringLiteral("提示"), windowTitle(), QStringLiteral("Tfrcopydir"),
                                            QDateTime::currentDateTime(), engine});
        } catch (const Exception &) {
            // the log is a courtesy
        }
    }
    if (prompts.inform)
        prompts.inform(detail.isEmpty() ? message : message + QLatin1Char('\n') + detail);
}

void Tfrcopydir::showOutcome(const MaintenanceResult &r) {
    // a failure leads with its cause, the system's own words after it
    if (!r.ok && !r.detail.isEmpty())
        showResult(r.detail, r.message, r.engine);
    else
        showResult(r.message, r.detail, r.engine);
}

namespace {

// The progress window of a backup or restore: on top of the window while the work runs, moving
// with it, and gone before the result is shown.
class WorkProgress {
public:
    WorkProgress(QWidget *over, const QString &text, const char *name)
        : m_dialog(text, QString(), 0, 1000, over) {
        m_dialog.setObjectName(QLatin1String(name));
        m_dialog.setWindowTitle(Tfrcopydir::Texts::Caption);
        m_dialog.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
        m_dialog.show();
        m_dialog.raise();
        QCoreApplication::processEvents();
    }
    ~WorkProgress() { close(); }
    RestoreProgress callback() {
        return [this](int permille) {
            if (permille != m_dialog.value())
                m_dialog.setValue(permille); // paints it and lets the screen live
            else
                QCoreApplication::processEvents();
        };
    }
    void close() {
        m_dialog.hide();
        QCoreApplication::processEvents();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

void Tfrcopydir::Button1Click() {
    Tfrdm *dm = frdm();
    const QString target = m_folder + QLatin1Char('/') + backupFileName(dm->ADOCon.settings());
    if (prompts.inform)
        prompts.inform(Texts::Chosen + QDir::toNativeSeparators(target));
    if (prompts.confirm && !prompts.confirm(Texts::AskBackup))
        return;
    // the online backup reads a consistent copy while the connection stays open
    dm->ATcompany->close();
    MaintenanceResult r;
    {
        WorkProgress progress(this, Texts::BackingUp, "backupProgress");
        r = backupDatabase(dm->ADOCon, m_folder, progress.callback());
    }
    const QString lost = reopenCompany();
    showOutcome(r);
    // a server that is gone is said once: by the backup's own result when it said so
    if (!lost.isEmpty() && !r.detail.contains(QStringLiteral("数据库服务器")) && prompts.warn)
        prompts.warn(lost);
    close();
}

QString Tfrcopydir::reopenCompany() {
    // the window's own boxes say what went wrong, in front of it; nothing is left to an error
    // window that would open behind this one, which stays on top
    try {
        frdm()->ATcompany->open();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

QString Tfrcopydir::restoreSource() const {
    const DbSettings s = frdm()->ADOCon.settings();
    const QString dump = m_folder + QLatin1Char('/') + backupFileName(s);
    if (s.isPostgres() && !QFileInfo(dump).isFile()) {
        // no dump here: an office's file is carried onto the server, when the folder holds one
        const QString file = m_folder + QLatin1Char('/') + sqliteBackupFileName();
        if (QFileInfo(file).isFile())
            return file;
    }
    return dump;
}

void Tfrcopydir::Button2Click() {
    Tfrdm *dm = frdm();
    const bool server = dm->ADOCon.isPostgres();
    if (prompts.inform)
        prompts.inform(Texts::Chosen + QDir::toNativeSeparators(restoreSource()));
    if (prompts.confirm && !prompts.confirm(server ? Texts::AskServerRestore : Texts::AskRestore))
        return;
    // refused before anything is closed: the operator now logged in may not be the one who opened it
    requireAdministratorWork(dm->ADOCon);
    // every dataset holds rows of the database being replaced
    for (Dataset *d : dm->datasets())
        d->close();
    MaintenanceResult r;
    {
        WorkProgress progress(this, Texts::Restoring, "restoreProgress");
        r = restoreDatabase(dm->ADOCon, m_folder, progress.callback());
    }
    const QString lost = dm->ADOCon.isOpen() ? reopenCompany() : QString();
    // the restored office's options hold from now on, as after a start: its date format, number
    // formats and barcode choice
    bool applied = !r.ok;
    if (r.ok && lost.isEmpty()) {
        try {
            applyConfigOptions(*dm);
            applied = true;
        } catch (const Exception &) {
            // said below: the next start applies them
        }
    }
    showOutcome(r);
    if (!lost.isEmpty() && !r.detail.contains(QStringLiteral("数据库服务器")) && prompts.warn)
        prompts.warn(lost);
    if (!applied && prompts.warn)
        prompts.warn(Texts::RestartForOptions);
    close();
}

void Tfrcopydir::Button4Click() { close(); }

void Tfrcopydir::closeEvent(QCloseEvent *e) {
    if (m_owner)
        releaseOpener(m_owner, this);
    e->accept();
}

} // namespace mx
