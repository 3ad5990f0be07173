#include "dataset.h"

#include "connection.h"
#include "dberror.h"
#include "dochold.h"
#include "errors.h"
#include "format.h"
#include "schema.h"
#include "sqliteraw.h"
#include "textcheck.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>

#include <sqlite3.h>


#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace mx {

// ---- Field ----
QString Field::name() const { return m_ds->m_fieldNames.value(m_index); }
QString Field::asString() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (m_ds->isNumericField(m_index))
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}
double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok && !v.toString().trimmed().isEmpty())
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(v.toString()));
    return ok ? d : 0;
}
int Field::asInteger() const { return static_cast<int>(asFloat()); }
bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
    }
    return v.toBool();
}
QDateTime Field::asDateTime() const { return value().toDateTime(); }
bool Field::isNull() const { return value().isNull(); }
void Field::setValue(const QVariant &v) const { m_ds->setValueAt(m_index, v); }
void Field::setText(const QString &text) const { m_ds->setText(m_index, text); }
QString Field::displayText() const { return m_ds->displayText(m_ds->m_cur, m_index); }
QMetaType::Type Field::type() const { return m_ds->fieldType(m_index); }

// ---- Dataset ----
Dataset::Dataset(Connection *conn, QString name, QString designSql, QObject *parent)
    : QObject(parent), m_conn(conn), m_name(std::move(name)), m_designSql(std::move(designSql)) {
    setObjectName(m_name);
    m_rows = std::make_unique<RowStore>();
    if (!m_designSql.isEmpty())
        m_sql = m_designSql.split(QLatin1Char('\n'));
}

Dataset::~Dataset() = default;

void Dataset::clearSql() {
    m_sql.clear();
    m_updateResolved = false;
}

void Dataset::addSql(const QString &line) {
    m_sql << line;
    m_updateResolved = false;
}

void Dataset::setSql(const QString &sql) {
    m_sql = sql.split(QLatin1Char('\n'));
    m_updateResolved = false;
}

void Dataset::setParam(const QString &name, const QVariant &value) { m_params.insert(name, value); }

QVariantMap Dataset::boundParams() const { return m_params; }

static QVariant normalise(QMetaType::Type t, const QVariant &v) {
    if (v.isNull())
        return v;
    switch (t) {
    case QMetaType::Double:
        if (v.typeId() == QMetaType::Double)
            return v;
        return QVariant(v.toDouble());
    case QMetaType::Bool:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return QVariant(s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t"));
        }
        return QVariant(v.toBool());
    case QMetaType::QDateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QVariant(v.toDate().startOfDay());
        QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = d.startOfDay();
        }
        return dt.isValid() ? QVariant(dt) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    default:
        return v;
    }
}

static QMetaType::Type typeFromKind(const QString &kind, QMetaType::Type fallback) {
    if (kind == QLatin1String("f"))
        return QMetaType::Double;
    if (kind == QLatin1String("b"))
        return QMetaType::Bool;
    if (kind == QLatin1String("dt"))
        return QMetaType::QDateTime;
    if (kind == QLatin1String("t") || kind == QLatin1String("m"))
        return QMetaType::QString;
    if (kind == QLatin1String("bl"))
        return QMetaType::QByteArray;
    if (kind == QLatin1String("ai") || kind == QLatin1String("i"))
        return QMetaType::Int;
    return fallback;
}


const char *const kRowChangedByOthers = "该记录已被其他用户删除或修改,请刷新后重试!";

namespace {

// UTF-8 to UTF-16 for the plain run of stored texts: ASCII and valid two- and three-byte
// sequences of ordinary characters. Anything else (four-byte sequences, bad bytes, surrogates,
// non-characters, a leading byte-order mark) returns -1 and is left to Qt, so every text comes
// out exactly as QString::fromUtf8 makes it.
qsizetype decodePlainUtf8(const unsigned char *p, size_t n, char16_t *out) {
    const unsigned char *const end = p + n;
    char16_t *o = out;
#ifdef __SSE2__
    // ASCII eight bytes at a time: codes, numbers and most names of goods
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        if (_mm_movemask_epi8(v))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
        p += 8;
        o += 8;
    }
#endif
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *o++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const unsigned u = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE
                || (u == 0xFEFF && o == out))
                return -1;
            *o++ = char16_t(u);
            p += 3;
        } else {
            return -1;
        }
    }
    return o - out;
}

// The full 64 KiB blocks of the row stores, carved from slabs of 2 MiB. A read of many rows
// touches tens of megabytes of fresh memory; taken from the heap in small pieces, each of its
// pages costs the system a fault of its own when first written, which on a virtual machine can
// take longer than reading the rows. A slab is asked to be backed by large pages, so that one
// fault serves it whole. A slab goes back to the heap once none of its blocks is in use, but for
// a few kept for the next read.
class BlockPool {
public:
    static constexpr size_t kBlockBytes = size_t(64) << 10;
    static constexpr size_t kSlabBytes = size_t(2) << 20;
    static constexpr size_t kPerSlab = kSlabBytes / kBlockBytes;
    static constexpr size_t kKeptSlabs = 4;

    static BlockPool &instance() {
        static BlockPool *p = new BlockPool; // lives to the end, past every dataset's destructor
        return *p;
    }
    void *take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty() && !addSlab())
            return std::malloc(kBlockBytes); // no slab to be had: a block of the heap's own
        void *b = m_free.back();
        m_free.pop_back();
        ++m_used[slabOf(b)];
        return b;
    }
    void give(void *b) {
        if (!b)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_used.find(slabOf(b));
        if (it == m_used.end() || reinterpret_cast<char *>(b) < it->first) {
            std::free(b); // a block of the heap's own
            return;
        }
        m_free.push_back(b);
        if (--it->second == 0 && m_used.size() > kKeptSlabs) {
            char *slab = it->first;
            m_free.erase(std::remove_if(m_free.begin(), m_free.end(), [slab](void *f) { return slabOf(f) == slab; }),
                         m_free.end());
            m_used.erase(it);
            std::free(slab);
        }
    }

private:
    static char *slabOf(void *b) {
        return reinterpret_cast<char *>(reinterpret_cast<quintptr>(b) & ~quintptr(kSlabBytes - 1));
    }
    bool addSlab() {
        auto *slab = static_cast<char *>(std::aligned_alloc(kSlabBytes, kSlabBytes));
        if (!slab)
            return false;
#ifdef MADV_HUGEPAGE
        ::madvise(slab, kSlabBytes, MADV_HUGEPAGE);
#endif
        m_used.emplace(slab, 0);
        for (size_t i = kPerSlab; i-- > 0;)
            m_free.push_back(slab + i * kBlockBytes);
        return true;
    }
    std::mutex m_mutex;
    std::vector<void *> m_free;
    std::map<char *, size_t> m_used; // blocks in use per slab
};

// A growing array of plain values in blocks of 64 KiB: the first block grows by doubling up to
// that size (a short list takes little), the rest are added as they fill. A long read never
// copies what it has stored nor leaves the old copies behind, so it touches no more fresh memory
// than the values take.
template <class T> class PodVec {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t kShift = sizeof(T) == 1 ? 16 : sizeof(T) == 2 ? 15 : sizeof(T) <= 4 ? 14 : 13;
    static_assert(sizeof(T) <= 8);
    static constexpr size_t kBlock = size_t(1) << kShift, kMask = kBlock - 1;

public:
    PodVec() = default;
    PodVec(const PodVec &o) { append(o); }
    PodVec(PodVec &&o) noexcept
        : m_blocks(std::move(o.m_blocks)), m_n(std::exchange(o.m_n, 0)), m_cap(std::exchange(o.m_cap, 0)) {
        o.m_blocks.clear();
    }
    PodVec &operator=(const PodVec &o) {
        if (this != &o) {
            m_n = 0;
            append(o);
        }
        return *this;
    }
    PodVec &operator=(PodVec &&o) noexcept {
        if (this != &o) {
            release();
            m_blocks = std::move(o.m_blocks);
            o.m_blocks.clear();
            m_n = std::exchange(o.m_n, 0);
            m_cap = std::exchange(o.m_cap, 0);
        }
        return *this;
    }
    ~PodVec() { release(); }

    size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    T &operator[](size_t i) { return m_blocks[i >> kShift][i & kMask]; }
    const T &operator[](size_t i) const { return m_blocks[i >> kShift][i & kMask]; }
    void push_back(T v) {
        if (m_n == m_cap)
            grow(m_n + 1);
        (*this)[m_n++] = v;
    }
    void assign(size_t n, T v) {
        m_n = 0;
        grow(n);
        for (size_t b = 0; b * kBlock < n; ++b)
            std::fill_n(m_blocks[b], std::min(kBlock, n - b * kBlock), v);
        m_n = n;
    }
    void eraseAt(size_t i) {
        if (i >= m_n)
            return;
        // each block moves down by one and takes the first value of the next
        const size_t last = (m_n - 1) >> kShift;
        for (size_t b = i >> kShift, at = i & kMask; b <= last; ++b, at = 0) {
            T *block = m_blocks[b];
            const size_t used = b == last ? ((m_n - 1) & kMask) + 1 : kBlock;
            std::memmove(block + at, block + at + 1, (used - at - 1) * sizeof(T));
            if (b < last)
                block[kBlock - 1] = m_blocks[b + 1][0];
        }
        --m_n;
    }
    void append(const PodVec &o) {
        grow(m_n + o.m_n);
        for (size_t j = 0; j < o.m_n; ++j)
            (*this)[m_n + j] = o[j];
        m_n += o.m_n;
    }

private:
    static_assert(kBlock * sizeof(T) == BlockPool::kBlockBytes);
    void grow(size_t need) {
        while (need > m_cap) {
            if (m_cap < kBlock) {
                // the first block, by doubling; at its full size it is a block of the pool
                const size_t cap = std::min(kBlock, std::max<size_t>({need, m_cap * 2, 64}));
                T *p;
                if (cap == kBlock) {
                    p = static_cast<T *>(BlockPool::instance().take());
                    if (p && !m_blocks.empty())
                        std::memcpy(p, m_blocks[0], m_n * sizeof(T));
                    if (p && !m_blocks.empty())
                        std::free(m_blocks[0]);
                } else {
                    p = static_cast<T *>(std::realloc(m_blocks.empty() ? nullptr : m_blocks[0], cap * sizeof(T)));
                }
                if (!p)
                    throw std::bad_alloc();
                if (m_blocks.empty())
                    m_blocks.push_back(p);
                else
                    m_blocks[0] = p;
                m_cap = cap;
            } else {
                T *p = static_cast<T *>(BlockPool::instance().take());
                if (!p)
                    throw std::bad_alloc();
                m_blocks.push_back(p);
                m_cap += kBlock;
            }
        }
    }
    void release() {
        if (m_cap < kBlock) {
            if (!m_blocks.empty())
                std::free(m_blocks[0]);
        } else {
            for (T *p : m_blocks)
                BlockPool::instance().give(p);
        }
        m_blocks.clear();
        m_n = m_cap = 0;
    }
    std::vector<T *> m_blocks;
    size_t m_n = 0, m_cap = 0;
};

// Dates in the blocks of a PodVec: a date is a shared value that may move as its bytes (Qt
// relocates it so too), so the blocks keep it without copies, as they keep numbers.
class StampVec {
    static_assert(sizeof(QDateTime) == sizeof(quint64) && QTypeInfo<QDateTime>::isRelocatable);

public:
    StampVec() = default;
    StampVec(const StampVec &) = delete;
    StampVec &operator=(const StampVec &) = delete;
    StampVec(StampVec &&o) noexcept : m_raw(std::move(o.m_raw)) {}
    StampVec &operator=(StampVec &&o) noexcept {
        if (this != &o) {
            clear();
            m_raw = std::move(o.m_raw);
        }
        return *this;
    }
    ~StampVec() { clear(); }

    size_t size() const { return m_raw.size(); }
    bool empty() const { return m_raw.empty(); }
    QDateTime &operator[](size_t i) { return *reinterpret_cast<QDateTime *>(&m_raw[i]); }
    const QDateTime &operator[](size_t i) const { return *reinterpret_cast<const QDateTime *>(&m_raw[i]); }
    void push_back(const QDateTime &dt) {
        m_raw.push_back(0);
        new (&m_raw[m_raw.size() - 1]) QDateTime(dt);
    }
    void emplace_back() { push_back(QDateTime()); }
    void eraseAt(size_t i) {
        if (i >= size())
            return;
        (*this)[i].~QDateTime();
        m_raw.eraseAt(i); // the rest move down as bytes
    }
    // o's dates move to the end, as bytes; o is left empty
    void takeFrom(StampVec &o) {
        if (m_raw.empty())
            m_raw = std::move(o.m_raw);
        else
            m_raw.append(o.m_raw);
        o.m_raw = {};
    }
    void clear() {
        for (size_t i = 0; i < size(); ++i)
            (*this)[i].~QDateTime();
        m_raw = {};
    }

private:
    PodVec<quint64> m_raw;
};

} // namespace

// The rows of a dataset, one typed vector per column: numbers, flags and dates unboxed, texts in
// a few large UTF-16 blocks. A value that does not fit its column's kind turns that column into
// plain variants, so every value comes back exactly as it was stored.
class RowStore {
public:
    enum class Kind : quint8 { Var, Num, Flag, Text, Stamp };
    struct TextBlocks {
        std::vector<QString> list;
        std::function<void()> compactAll; // when the list is full
    };
    RowStore() { newBlocks(); }
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;
    struct Col {
        Kind kind = Kind::Var;
        QMetaType::Type type = QMetaType::QString;
        PodVec<double> num;
        PodVec<quint8> flag;
        // Texts in UTF-16 blocks, each text followed by a NUL. A text handed out is a string that
        // points into its block and holds a reference to it: no allocation and no conversion per
        // value, and it stays valid after the rows are read again or the dataset closes (it then
        // keeps its block alive). Blocks still shared with such a string are never written again.
        // The blocks are the row store's, shared by all its text columns: a long read fills a few
        // large blocks instead of small ones per column.
        std::shared_ptr<TextBlocks> blocks;
        std::vector<QString> &chunksRef() { return blocks->list; }
        const std::vector<QString> &chunksRef() const { return blocks->list; }
        PodVec<quint64> span; // chunk << 48 | offset << 22 | length; equal texts read lately share one
        static constexpr int kLenBits = 22, kOffBits = 26;
        static constexpr quint64 kMaxLen = (quint64(1) << kLenBits) - 1;
        static constexpr quint64 kMaxOff = (quint64(1) << kOffBits) - 1;
        static constexpr size_t kMaxChunks = size_t(1) << 16;
        static constexpr size_t kGrowTo = size_t(1) << 16;
        static constexpr size_t kBigChunk = size_t(1) << 22; // characters: 8 MiB
        // The whole 2 MiB pages inside a block's room: one fault each instead of one per 4 KiB.
        static void adviseLargePages(QString &c) {
#ifdef MADV_HUGEPAGE
            constexpr quintptr kLarge = quintptr(2) << 20;
            const auto from = (reinterpret_cast<quintptr>(c.data_ptr().data()) + kLarge - 1) & ~(kLarge - 1);
            const auto to = (reinterpret_cast<quintptr>(c.data_ptr().data() + c.capacity())) & ~(kLarge - 1);
            if (to > from)
                ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
            Q_UNUSED(c);
#endif
        }
        StampVec stamp;
        std::vector<QVariant> var;
        // NULL marks for every kind but Var; empty while the column has met no NULL
        PodVec<quint8> null;
        size_t size() const {
            switch (kind) {
            case Kind::Num: return num.size();
            case Kind::Flag: return flag.size();
            case Kind::Text: return span.size();
            case Kind::Stamp: return stamp.size();
            default: return var.size();
            }
        }
        bool isNull(size_t r) const { return !null.empty() && null[r]; }
        void markNull(bool on) {
            if (!null.empty())
                null.push_back(on);
            else if (on) {
                null.assign(size() - 1, 0);
                null.push_back(1);
            }
        }
        // Texts and dates read lately, by a hash: equal values down a column (codes, units,
        // groups, makers, days) share one text or date instead of being kept again. A column
        // whose values rarely repeat stops looking.
        static constexpr size_t kSlots = 256;
        qint64 looks = 0, hits = 0;
        bool caching = true;
        // the length and the first and last eight bytes: cheap, and a clash only costs a miss
        static quint64 hashBytes(const void *data, size_t len) {
            const auto *p = static_cast<const unsigned char *>(data);
            quint64 a = 0, b = 0;
            if (len >= 8) {
                std::memcpy(&a, p, 8);
                std::memcpy(&b, p + len - 8, 8);
            } else {
                for (size_t i = 0; i < len; ++i)
                    a = a << 8 | p[i];
            }
            quint64 h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (len * 0x165667B19E3779F9ull);
            return h ^ (h >> 32);
        }
        // whether to look at all, counting the look; a column met mostly with new values stops
        bool look() {
            if (!caching)
                return false;
            if (++looks == 4096 && hits * 8 < looks) {
                caching = false;
                seenText = {};
                seenStamp = {};
                return false;
            }
            return true;
        }
        // texts by the hash of their UTF-16 and where they are kept
        struct TextSlot {
            quint64 hash = 0;
            quint64 span = 0; // 0: empty slot
        };
        std::vector<TextSlot> seenText;
        // dates by their stored text
        struct StampSlot {
            std::string raw;
            QDateTime stamp;
            bool used = false;
        };
        std::vector<StampSlot> seenStamp;
        // the date read lately from these bytes, or null with the slot to keep it in
        std::pair<StampSlot *, bool> lookUpStamp(const char *p, size_t len) {
            if (!look())
                return {nullptr, false};
            if (seenStamp.empty())
                seenStamp.resize(kSlots);
            const quint64 h = hashBytes(p, len);
            StampSlot &s = seenStamp[(h ^ (h >> 17)) & (kSlots - 1)];
            if (s.used && s.raw.size() == len && std::memcmp(s.raw.data(), p, len) == 0) {
                ++hits;
                return {&s, true};
            }
            s.raw.assign(p, len);
            s.used = true;
            return {&s, false};
        }
        void forgetSeen() {
            seenText = {};
            seenStamp = {};
            looks = hits = 0;
            caching = true;
        }

        // inlined into the value getters: a walk over every field spends its time here
        [[gnu::always_inline]] QVariant get(size_t r) const {
            switch (kind) {
            case Kind::Num:
                return isNull(r) ? QVariant(QMetaType(type)) : QVariant(num[r]);
            case Kind::Flag:
                return isNull(r) ? QVariant(QMetaType(type)) : QVariant(bool(flag[r]));
            case Kind::Text:
                return isNull(r) ? QVariant(QMetaType(type)) : QVariant(textAt(r));
            case Kind::Stamp:
                return isNull(r) ? QVariant(QMetaType(type)) : QVariant(stamp[r]);
            default:
                return var[r];
            }
        }
        // whether v can be kept in this column's kind
        bool fits(const QVariant &v) const {
            if (kind == Kind::Var)
                return true;
            if (v.isNull())
                return true;
            switch (kind) {
            case Kind::Num:
                return v.typeId() == QMetaType::Double;
            case Kind::Flag:
                return v.typeId() == QMetaType::Bool;
            case Kind::Text:
                return v.typeId() == QMetaType::QString;
            case Kind::Stamp:
                return v.typeId() == QMetaType::QDateTime;
            default:
                return true;
            }
        }
        void toVar() {
            if (kind == Kind::Var)
                return;
            std::vector<QVariant> all;
            const size_t n = size();
            all.reserve(n);
            for (size_t r = 0; r < n; ++r)
                all.push_back(get(r));
            num = {};
            flag = {};
            span = {};
            stamp = {};
            null = {};
            var = std::move(all);
            kind = Kind::Var;
        }
        void pushNull() {
            switch (kind) {
            case Kind::Num: num.push_back(0); break;
            case Kind::Flag: flag.push_back(0); break;
            case Kind::Text: span.push_back(0); break;
            case Kind::Stamp: stamp.emplace_back(); break;
            default: var.push_back(QVariant(QMetaType(type))); return;
            }
            markNull(true);
        }
        void pushNum(double d) { num.push_back(d); markNull(false); }
        void pushFlag(bool b) { flag.push_back(b); markNull(false); }
        QString textAt(size_t r) const {
            const quint64 sp = span[r];
            const qsizetype len = qsizetype(sp & kMaxLen);
            if (len == 0)
                return QStringLiteral(""); // empty, not null, as stored
            QString::DataPointer &whole = const_cast<QString &>(chunksRef()[size_t(sp >> 48)]).data_ptr();
            whole.d_ptr()->ref();
            return QString(QString::DataPointer(whole.d_ptr(), whole.data() + ((sp >> kLenBits) & kMaxOff), len));
        }
        static quint64 pack(size_t chunk, size_t offset, size_t len) {
            return quint64(chunk) << 48 | quint64(offset) << kLenBits | quint64(len);
        }
        static bool writable(const QString &c) { return c.isEmpty() || c.isDetached(); }
        // The block the next n characters and their NUL go to, with room for them: the last one
        // while nothing handed out shares it and it has room, else a new one.
        QString &roomFor(size_t n) {
            std::vector<QString> &chunks = chunksRef();
            if (!chunks.empty()) {
                const QString::DataPointer &dp = std::as_const(chunks.back()).data_ptr();
                if (dp.isMutable() && !dp.isShared() && size_t(dp.freeSpaceAtEnd()) > n
                    && size_t(dp.size) + n + 1 <= size_t(kMaxOff))
                    return chunks.back();
            }
            // a block grows by doubling up to kGrowTo characters; past that the next one starts
            // at that size, so a long read copies no texts it has already stored
            auto fits = [&] {
                if (chunks.empty() || !writable(chunks.back()))
                    return false;
                const QString &c = chunks.back();
                const size_t need = size_t(c.size()) + n + 1;
                return need <= size_t(kMaxOff) && (need <= size_t(c.capacity()) || size_t(c.capacity()) < kGrowTo);
            };
            if (!fits()) {
                if (chunks.size() >= kMaxChunks && blocks->compactAll)
                    blocks->compactAll();
                if (!fits()) {
                    const size_t last = chunks.empty() ? 0 : size_t(chunks.back().capacity());
                    chunks.emplace_back();
                    if (last >= kGrowTo) {
                        // past the first block a long read takes a few large blocks, backed by
                        // large pages (only the pages written take memory)
                        const size_t size = std::max(kBigChunk, n + 1);
                        chunks.back().reserve(qsizetype(size));
                        if (size >= kBigChunk)
                            adviseLargePages(chunks.back());
                    }
                }
            }
            QString &c = chunks.back();
            const qsizetype need = c.size() + qsizetype(n) + 1;
            if (need > c.capacity())
                c.reserve(std::max<qsizetype>({need, c.capacity() * 2, 64}));
            return c;
        }
        quint64 storeUtf16(const QChar *p, size_t n) {
            if (n == 0)
                return 0;
            QString &c = roomFor(n);
            const size_t at = size_t(c.size());
            c.append(p, qsizetype(n));
            c.append(QChar(0));
            return pack(chunksRef().size() - 1, at, n);
        }
        // Stored bytes as they come from the engine, decoded straight into the block's free end;
        // a text equal to one read lately is dropped again and shares that one.
        quint64 storeUtf8(const char *p, size_t len) {
            if (len == 0)
                return 0;
            QString::DataPointer &dp = roomFor(len).data_ptr(); // never more UTF-16 units than bytes
            char16_t *out = dp.data() + dp.size;
            qsizetype n = decodePlainUtf8(reinterpret_cast<const unsigned char *>(p), len, out);
            if (n < 0) {
                const QString t = QString::fromUtf8(p, qsizetype(len));
                n = t.size();
                std::memcpy(out, t.constData(), size_t(n) * sizeof(char16_t));
            }
            if (n == 0)
                return 0;
            const quint64 sp = pack(chunksRef().size() - 1, size_t(dp.size), size_t(n));
            if (look()) {
                if (seenText.empty())
                    seenText.resize(kSlots);
                const quint64 h = hashBytes(out, size_t(n) * sizeof(char16_t));
                TextSlot &s = seenText[(h ^ (h >> 17)) & (kSlots - 1)];
                if (s.span && s.hash == h && qsizetype(s.span & kMaxLen) == n
                    && std::memcmp(chunksRef()[size_t(s.span >> 48)].constData() + ((s.span >> kLenBits) & kMaxOff), out,
                                   size_t(n) * sizeof(char16_t)) == 0) {
                    ++hits;
                    return s.span;
                }
                s = {h, sp};
            }
            out[n] = 0;
            dp.size += n + 1;
            return sp;
        }
        // too many blocks (rows fetched page by page while their texts were held): the texts
        // move from the old blocks into the row store's new ones; strings handed out keep the old
        void restoreFrom(const std::vector<QString> &old) {
            seenText = {}; // they name places in the old blocks
            for (size_t r = 0; r < span.size(); ++r) {
                const quint64 sp = span[r];
                if ((sp & kMaxLen) == 0 || isNull(r))
                    continue;
                const QString &c = old[size_t(sp >> 48)];
                span[r] = storeUtf16(c.constData() + ((sp >> kLenBits) & kMaxOff), size_t(sp & kMaxLen));
            }
        }
        void pushSpan(quint64 sp) { span.push_back(sp); markNull(false); }
        void pushText(const QString &t) { pushSpan(storeUtf16(t.constData(), size_t(t.size()))); }
        void pushStamp(const QDateTime &dt) { stamp.push_back(dt); markNull(false); }
        void push(const QVariant &v) {
            if (!fits(v) || (kind == Kind::Text && !v.isNull() && v.toString().size() > qsizetype(kMaxLen)))
                toVar();
            if (kind == Kind::Var) {
                var.push_back(v);
                return;
            }
            if (v.isNull()) {
                pushNull();
                return;
            }
            switch (kind) {
            case Kind::Num: pushNum(*static_cast<const double *>(v.constData())); break;
            case Kind::Flag: pushFlag(*static_cast<const bool *>(v.constData())); break;
            case Kind::Text: pushText(*static_cast<const QString *>(v.constData())); break;
            case Kind::Stamp: pushStamp(*static_cast<const QDateTime *>(v.constData())); break;
            default: break;
            }
        }
        void set(size_t r, const QVariant &v) {
            if (!fits(v) || (kind == Kind::Text && !v.isNull() && v.toString().size() > qsizetype(kMaxLen)))
                toVar();
            if (kind == Kind::Var) {
                var[r] = v;
                return;
            }
            if (v.isNull() && null.empty())
                null.assign(size(), 0);
            if (!null.empty())
                null[r] = v.isNull();
            switch (kind) {
            case Kind::Num: num[r] = v.isNull() ? 0 : *static_cast<const double *>(v.constData()); break;
            case Kind::Flag: flag[r] = v.isNull() ? 0 : *static_cast<const bool *>(v.constData()); break;
            case Kind::Text: {
                // the new text goes at the end; the old one stays until the rows are read again
                const QString *t = v.isNull() ? nullptr : static_cast<const QString *>(v.constData());
                span[r] = t ? storeUtf16(t->constData(), size_t(t->size())) : 0;
                break;
            }
            case Kind::Stamp: stamp[r] = v.isNull() ? QDateTime() : *static_cast<const QDateTime *>(v.constData()); break;
            default: break;
            }
        }
        template <class V> static void eraseAt(V &v, size_t r) {
            if (r < v.size())
                v.erase(v.begin() + qsizetype(r));
        }
        template <class T> static void eraseAt(PodVec<T> &v, size_t r) { v.eraseAt(r); }
        static void eraseAt(StampVec &v, size_t r) { v.eraseAt(r); }
        void erase(size_t r) {
            eraseAt(num, r);
            eraseAt(flag, r);
            eraseAt(span, r);
            eraseAt(stamp, r);
            eraseAt(var, r);
            eraseAt(null, r);
        }
        template <class V> static void moveFrom(V &to, V &from) {
            if (to.empty()) {
                to = std::move(from);
                return;
            }
            to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
        }
        template <class T> static void moveFrom(PodVec<T> &to, PodVec<T> &from) {
            if (to.empty())
                to = std::move(from);
            else
                to.append(from);
        }
        // o's texts are in the blocks at places `to` gives for o's block numbers (the row store
        // has joined o's blocks to its own); a column of another kind than o's is made plain first
        void appendFrom(Col &o, const std::vector<std::pair<size_t, size_t>> &to) {
            // NULL marks on one side only: the other side's rows have none
            if (!null.empty() || !o.null.empty()) {
                if (null.empty())
                    null.assign(size(), 0);
                if (o.null.empty())
                    o.null.assign(o.size(), 0);
            }
            moveFrom(num, o.num);
            moveFrom(flag, o.flag);
            if (kind == Kind::Text) {
                for (size_t r = 0; r < o.span.size(); ++r)
                    if (quint64 &sp = o.span[r]; sp & kMaxLen) {
                        const auto [chunk, base] = to[size_t(sp >> 48)];
                        sp = pack(chunk, ((sp >> kLenBits) & kMaxOff) + base, size_t(sp & kMaxLen));
                    }
                moveFrom(span, o.span);
            }
            stamp.takeFrom(o.stamp);
            moveFrom(var, o.var);
            moveFrom(null, o.null);
        }
    };

    void define(const QVector<QMetaType::Type> &types) {
        cols.clear();
        newBlocks();
        cols.resize(size_t(types.size()));
        for (int i = 0; i < types.size(); ++i) {
            Col &c = cols[size_t(i)];
            c.blocks = blocks;
            c.type = types[i];
            switch (types[i]) {
            case QMetaType::Double: c.kind = Kind::Num; break;
            case QMetaType::Bool: c.kind = Kind::Flag; break;
            case QMetaType::QString: c.kind = Kind::Text; break;
            case QMetaType::QDateTime: c.kind = Kind::Stamp; break;
            default: c.kind = Kind::Var;
            }
        }
        rows = 0;
    }
    void clear() {
        cols.clear();
        newBlocks();
        rows = 0;
    }
    void newBlocks() {
        blocks = std::make_shared<TextBlocks>();
        blocks->compactAll = [this] { compactTexts(); };
    }
    // every text column's texts into new blocks
    void compactTexts() {
        const std::vector<QString> old = std::move(blocks->list);
        blocks->list.clear();
        for (Col &c : cols)
            if (c.kind == Kind::Text)
                c.restoreFrom(old);
    }
    QVariant get(int r, int c) const { return cols[size_t(c)].get(size_t(r)); }
    void set(int r, int c, const QVariant &v) { cols[size_t(c)].set(size_t(r), v); }
    QVector<QVariant> row(int r) const {
        QVector<QVariant> out(int(cols.size()));
        for (size_t c = 0; c < cols.size(); ++c)
            out[int(c)] = cols[c].get(size_t(r));
        return out;
    }
    void setRow(int r, const QVector<QVariant> &values) {
        for (size_t c = 0; c < cols.size() && int(c) < values.size(); ++c)
            cols[c].set(size_t(r), values[int(c)]);
    }
    void pushRow(const QVector<QVariant> &values) {
        for (size_t c = 0; c < cols.size(); ++c)
            cols[c].push(values.value(int(c)));
        ++rows;
    }
    void pushNullRow() {
        for (Col &c : cols)
            c.pushNull();
        ++rows;
    }
    void erase(int r) {
        for (Col &c : cols)
            c.erase(size_t(r));
        --rows;
    }
    void appendFrom(RowStore &o) {
        const size_t n = std::min(cols.size(), o.cols.size());
        for (size_t c = 0; c < n; ++c)
            if (o.cols[c].kind != cols[c].kind) {
                cols[c].toVar();
                o.cols[c].toVar();
            }
        // the page's blocks join the end of ours, or are kept as they are
        std::vector<QString> &mine = blocks->list;
        std::vector<QString> &theirs = o.blocks->list;
        std::vector<std::pair<size_t, size_t>> to(theirs.size());
        for (size_t i = 0; i < theirs.size(); ++i) {
            QString &oc = theirs[i];
            if (!mine.empty() && Col::writable(mine.back()) && size_t(mine.back().size() + oc.size()) <= size_t(Col::kMaxOff)) {
                to[i] = {mine.size() - 1, size_t(mine.back().size())};
                mine.back().append(oc);
            } else {
                to[i] = {mine.size(), 0};
                mine.push_back(std::move(oc));
            }
        }
        for (size_t c = 0; c < n; ++c)
            cols[c].appendFrom(o.cols[c], to);
        rows += o.rows;
        o.clear();
        if (mine.size() > Col::kMaxChunks)
            compactTexts();
    }

    std::vector<Col> cols;
    std::shared_ptr<TextBlocks> blocks;
    int rows = 0;
};

// The engine's column type as Qt's SQLite driver names it.
static QMetaType::Type sqliteDeclaredType(const char *decl, int storageClass) {
    if (decl && *decl) {
        const QByteArray t = QByteArray(decl).toLower();
        if (t == "integer" || t == "int")
            return QMetaType::Int;
        if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
            return QMetaType::Double;
        if (t == "blob")
            return QMetaType::QByteArray;
        if (t == "boolean" || t == "bool")
            return QMetaType::Bool;
        return QMetaType::QString;
    }
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

static int twoDigits(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }
static bool allDigits(const char *p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-ddTHH:mm:ss[.zzz]" as the program writes
// them, read without the general date parser; an invalid QDateTime for anything else.
static QDateTime parseStoredDateTime(const char *s, int n) {
    if (n < 10 || !allDigits(s, 4) || s[4] != '-' || !allDigits(s + 5, 2) || s[7] != '-' || !allDigits(s + 8, 2))
        return {};
    const QDate d((s[0] - '0') * 1000 + (s[1] - '0') * 100 + twoDigits(s + 2), twoDigits(s + 5), twoDigits(s + 8));
    if (!d.isValid())
        return {};
    if (n == 10)
        return d.startOfDay();
    if (n < 19 || (s[10] != ' ' && s[10] != 'T') || !allDigits(s + 11, 2) || s[13] != ':' || !allDigits(s + 14, 2) ||
        s[16] != ':' || !allDigits(s + 17, 2))
        return {};
    int ms = 0;
    if (n > 19) {
        if (s[19] != '.' || n > 23 || !allDigits(s + 20, n - 20))
            return {};
        for (int i = 20; i < 23; ++i)
            ms = ms * 10 + (i < n ? s[i] - '0' : 0);
    }
    const QTime t(twoDigits(s + 11), twoDigits(s + 14), twoDigits(s + 17), ms);
    if (!t.isValid())
        return {};
    return QDateTime(d, t);
}

// One value of the current row of a SQLite statement, typed as the Qt driver and normalise()
// together would give it.
static QVariant sqliteValue(sqlite3_stmt *st, int i, QMetaType::Type t) {
    const int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL)
        return QVariant(QMetaType(t));
    auto text = [&] {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(st, i));
    };
    auto asStored = [&]() -> QVariant {
        switch (storage) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, i));
        case SQLITE_BLOB: {
            const char *p = static_cast<const char *>(sqlite3_column_blob(st, i));
            return QVariant(QByteArray(p, sqlite3_column_bytes(st, i)));
        }
        default:
            return QVariant(text());
        }
    };
    switch (t) {
    case QMetaType::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, i));
        return normalise(t, asStored());
    case QMetaType::Bool:
        if (storage == SQLITE_INTEGER)
            return QVariant(sqlite3_column_int64(st, i) != 0);
        return normalise(t, asStored());
    case QMetaType::QDateTime:
        if (storage == SQLITE_TEXT) {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            const QDateTime dt = parseStoredDateTime(p, sqlite3_column_bytes(st, i));
            if (dt.isValid())
                return QVariant(dt);
        }
        return normalise(t, asStored());
    default:
        return asStored();
    }
}

void Dataset::clearFields() {
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_types.clear();
    m_formats.clear();
    m_fieldsFor.clear();
}

void Dataset::addField(const QString &fname, QMetaType::Type driverType, bool declared) {
    const int i = m_fieldNames.size();
    m_fieldNames << fname;
    const QString lower = fname.toLower();
    if (!m_fieldIndex.contains(lower))
        m_fieldIndex.insert(lower, i);
    const auto fmt = m_formatByName.constFind(lower);
    if (fmt != m_formatByName.cend())
        m_formats.insert(i, *fmt);
    QMetaType::Type t = driverType;
    QString kind;
    if (!m_updateTable.isEmpty())
        if (const ColumnDef *c = findColumn(m_updateTable, fname))
            kind = QString::fromLatin1(c->kind);
    if (kind.isEmpty()) {
        kind = kindOfColumnName(fname);
        // A column from another table goes by the first table that has a column of its name,
        // unless the engine declared it otherwise: a joined text never reads as a number (the
        // catalogue's manufacturer code, provider.id, where dateconfig's id is a counter) nor a
        // joined number as a text. SQLite declares no date type, so its dates still go by name.
        const bool numberByName = kind == QLatin1String("f") || kind == QLatin1String("b") ||
                                  kind == QLatin1String("i") || kind == QLatin1String("ai");
        const bool textByName = kind == QLatin1String("t") || kind == QLatin1String("m");
        const bool numberDeclared = driverType == QMetaType::Double || driverType == QMetaType::Bool ||
                                    driverType == QMetaType::Int || driverType == QMetaType::LongLong;
        if (declared && ((numberByName && driverType == QMetaType::QString) || (textByName && numberDeclared)))
            kind.clear();
    }
    if (!kind.isEmpty())
        t = typeFromKind(kind, t);
    else if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong)
        t = QMetaType::Double; // computed sums and counts read as numbers
    m_types << t;
}


// SQLite rows are read straight from the engine into the typed columns: the generic driver
// copies every value twice and converts text to UTF-16 inside the engine first.
void Dataset::readSqlite(sqlite3 *h, const QString &text, RowStore &into, bool defineFields) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *st = nullptr;
    auto fail = [&](const QString &what) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
        const QString code = QString::number(sqlite3_extended_errcode(h));
        if (st)
            sqlite3_finalize(st);
        into.clear();
        if (defineFields)
            clearFields();
        throw engineError(m_conn->settings(), code, msg, text, m_name + QStringLiteral(": ") + what);
    };
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK || !st)
        fail(QStringLiteral("Unable to execute statement"));
    if (bindNamedParams(st, m_openParams, *m_conn) != 0)
        fail(QStringLiteral("Unable to bind parameters"));
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(QStringLiteral("Unable to fetch row"));
    const int n = sqlite3_column_count(st);
    if (defineFields) {
        // The same text over the same table's columns gives the same fields: an editor that
        // reads its lines again after each command keeps them. A column without a declared
        // type takes its type from the first row, so such a list is looked at again.
        const QString definedFor = m_updateTable + QLatin1Char('\n') + text;
        bool same = definedFor == m_fieldsFor && n == m_fieldNames.size();
        for (int i = 0; same && i < n; ++i) {
            const char *decl = sqlite3_column_decltype(st, i);
            same = decl && *decl && m_fieldNames[i] == QString::fromUtf8(sqlite3_column_name(st, i));
        }
        if (!same) {
            clearFields();
            for (int i = 0; i < n; ++i) {
                QString fname = QString::fromUtf8(sqlite3_column_name(st, i));
                fname.remove(QLatin1Char('"'));
                const char *decl = sqlite3_column_decltype(st, i);
                addField(fname,
                         sqliteDeclaredType(decl, rc == SQLITE_ROW ? sqlite3_column_type(st, i) : SQLITE_TEXT),
                         decl && *decl);
            }
            m_fieldsFor = definedFor;
        }
    } else if (n != m_types.size()) {
        fail(QStringLiteral("Field list changed"));
    }
    into.define(m_types);
    using Kind = RowStore::Kind;
    while (rc == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            RowStore::Col &c = into.cols[size_t(i)];
            // one call into the engine per value: the value's own accessors take no lock
            sqlite3_value *val = sqlite3_column_value(st, i);
            const int storage = sqlite3_value_type(val);
            if (storage == SQLITE_NULL) {
                c.pushNull();
                continue;
            }
            switch (c.kind) {
            case Kind::Num:
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                    c.pushNum(sqlite3_value_double(val));
                else
                    c.push(sqliteValue(st, i, c.type));
                break;
            case Kind::Flag:
                if (storage == SQLITE_INTEGER)
                    c.pushFlag(sqlite3_value_int64(val) != 0);
                else
                    c.push(sqliteValue(st, i, c.type));
                break;
            case Kind::Text:
                if (storage == SQLITE_TEXT) {
                    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(val));
                    const size_t len = size_t(sqlite3_value_bytes(val));
                    if (len > RowStore::Col::kMaxLen) {
                        c.push(sqliteValue(st, i, c.type));
                        break;
                    }
                    c.pushSpan(c.storeUtf8(p, len));
                } else {
                    c.push(sqliteValue(st, i, c.type));
                }
                break;
            case Kind::Stamp: {
                QDateTime dt;
                if (storage == SQLITE_TEXT) {
                    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(val));
                    const int len = sqlite3_value_bytes(val);
                    const auto [slot, found] = c.lookUpStamp(p, size_t(len));
                    if (found) {
                        dt = slot->stamp;
                    } else {
                        dt = parseStoredDateTime(p, len);
                        if (slot)
                            slot->stamp = dt;
                    }
                }
                if (dt.isValid())
                    c.pushStamp(dt);
                else
                    c.push(sqliteValue(st, i, c.type));
                break;
            }
            default:
                c.push(sqliteValue(st, i, c.type));
            }
        }
        ++into.rows;
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Unable to fetch row"));
    sqlite3_finalize(st);
    for (RowStore::Col &c : into.cols)
        c.forgetSeen();
}

void Dataset::readQt(const QString &statement, RowStore &into, bool defineFields) {
    const QString text = m_conn->forEngine(statement);
    // a session the server ended is opened again, and the read (which changes nothing) runs again
    m_conn->restoreIfLost();
    QSqlQuery q;
    for (int attempt = 0;; ++attempt) {
        q = QSqlQuery(m_conn->db());
        q.setForwardOnly(true);
        bool ok = q.prepare(text);
        if (ok) {
            m_conn->bind(q, text, m_openParams);
            ok = q.exec();
        }
        if (ok)
            break;
        const QSqlError err = q.lastError();
        q = QSqlQuery();
        if (attempt > 0 || !m_conn->mayRetry(err))
            m_conn->raise(err, text, m_name);
        m_conn->restoreIfLost();
    }
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    if (defineFields) {
        clearFields();
        for (int i = 0; i < n; ++i)
            // the server declares every column's type; Qt's SQLite driver guesses an undeclared one
            addField(rec.fieldName(i), static_cast<QMetaType::Type>(rec.field(i).metaType().id()),
                     m_conn->isPostgres());
    } else if (n != m_types.size()) {
        throw DatabaseError(QStringLiteral("%1: Field list changed\n%2").arg(m_name, text));
    }
    into.define(m_types);
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            into.cols[size_t(i)].push(normalise(m_types[i], q.value(i)));
        ++into.rows;
    }
}

void Dataset::readInto(const QString &text, RowStore &into, bool defineFields) {
    if (sqlite3 *h = m_conn->isPostgres() ? nullptr : sqliteHandle(m_conn->db()))
        readSqlite(h, text, into, defineFields);
    else
        readQt(text, into, defineFields);
}

// A query that can be read by pages: one statement whose text has no row limit of its own.
static bool isPageable(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("\\b(limit|offset|fetch|for\\s+update)\\b|;\\s*\\S"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sel(QStringLiteral("^\\s*(select|with)\\b"), QRegularExpression::CaseInsensitiveOption);
    return sel.match(sql).hasMatch() && !re.match(sql).hasMatch();
}

static QString withoutTrailingSemicolon(QString text) {
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char(';')))
        text.chop(1);
    return text;
}

// Where the text's own ORDER BY starts, when it closes the text at the top level (-1: none).
static qsizetype trailingOrderBy(const QString &base) {
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype at = -1;
    for (auto it = order.globalMatch(base); it.hasNext();)
        at = it.next().capturedStart();
    if (at < 0)
        return -1;
    const QString tail = base.mid(at);
    if (tail.contains(QLatin1Char('(')) || tail.contains(QLatin1Char(')')) || tail.contains(QLatin1Char('\'')))
        return -1;
    return at;
}

// PostgreSQL sorts the rows of a limited query by a method of its own, which may put rows of equal
// sort keys in another order than the next page's query does: the row key settles their order,
// so that no row is shown twice or left out between pages. Only for a query of one table, where
// the key's name is unambiguous.
static QString withKeyTiebreak(const QString &base, const QString &key) {
    const qsizetype at = trailingOrderBy(base);
    if (at < 0 || key.isEmpty() || !isPlainIdentifier(key))
        return base;
    static const QRegularExpression joined(QStringLiteral("\\bjoin\\b|\\bfrom\\s+\\w+(\\s+\\w+)?\\s*,"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (joined.match(base).hasMatch())
        return base;
    const QRegularExpression hasKey(QStringLiteral("\\b%1\\b").arg(key), QRegularExpression::CaseInsensitiveOption);
    if (hasKey.match(base.mid(at)).hasMatch())
        return base;
    return base + QStringLiteral(", ") + key;
}

QString Dataset::pageSql(qint64 offset, qint64 limit) const {
    QString base = withoutTrailingSemicolon(m_openSql);
    if (m_conn->isPostgres())
        base = withKeyTiebreak(base, m_keyField);
    if (limit < 0)
        return m_conn->isPostgres() ? QStringLiteral("%1\noffset %2").arg(base).arg(offset)
                                    : QStringLiteral("%1\nlimit -1 offset %2").arg(base).arg(offset);
    return QStringLiteral("%1\nlimit %2 offset %3").arg(base).arg(limit).arg(offset);
}

bool Dataset::fetchRows(qint64 limit) {
    if (m_complete || !isActive())
        return false;
    RowStore page;
    readInto(pageSql(m_dbRows, limit), page, false);
    if (limit < 0 || page.rows < limit)
        m_complete = true;
    if (page.rows == 0)
        return false;
    const int first = m_rows->rows;
    const int last = first + page.rows - 1;
    emit rowsAboutToBeFetched(first, last);
    m_dbRows += page.rows;
    m_rows->appendFrom(page);
    if (m_complete)
        m_count = -1;
    emit rowsFetched(first, last);
    return true;
}

void Dataset::setFetchOnDemand(bool on, int firstPageRows) {
    m_onDemand = on;
    m_firstPage = std::max(1, firstPageRows);
}

int Dataset::fetchedCount() const { return m_rows->rows; }

bool Dataset::canFetchMore() const { return isActive() && !m_complete; }

void Dataset::fetchMore() {
    // pages grow with what is held, so a long scroll costs few statements
    const qint64 page = std::max<qint64>(m_firstPage, std::min<qint64>(m_dbRows, 50000));
    fetchRows(page);
}

void Dataset::fetchAll() { fetchRows(-1); }

// Code that reaches past the rows held (a walk, last(), a row by number) gets the rest at once.
void Dataset::fetchUpTo(int row) const {
    if (row >= m_rows->rows && !m_complete)
        const_cast<Dataset *>(this)->fetchAll();
}

int Dataset::rowCount() const { return m_rows->rows; }

bool Dataset::isEmpty() const { return m_rows->rows == 0; }

// The count without the ORDER BY at the end of the text, which changes no count.
static QString countSql(const QString &text) {
    QString base = withoutTrailingSemicolon(text);
    const qsizetype at = trailingOrderBy(base);
    if (at >= 0)
        base.truncate(at);
    return QStringLiteral("select count(*) from (\n%1\n) mxcount").arg(base);
}

int Dataset::recordCount() const {
    if (m_complete || !isActive())
        return m_rows->rows;
    if (m_count < 0)
        m_count = m_conn->scalar(countSql(m_openSql), m_openParams).toLongLong();
    return int(std::max<qint64>(m_count, m_rows->rows));
}

void Dataset::open() {
    if (isActive())
        close();
    resolveUpdateTarget();
    const QString text = sql();
    m_rows->clear();
    m_openSql = text;
    m_openParams = m_params;
    m_count = -1;
    m_dbRows = 0;
    m_complete = true;
    if (m_onDemand && isPageable(text)) {
        m_complete = false;
        m_openSql = withoutTrailingSemicolon(text);
        readInto(pageSql(0, m_firstPage), *m_rows, true);
        m_dbRows = m_rows->rows;
        m_complete = m_rows->rows < m_firstPage;
    } else {
        readInto(text, *m_rows, true);
    }
    m_state = Browse;
    m_cur = isEmpty() ? -1 : 0;
    m_eof = m_bof = isEmpty();
    if (!isEmpty())
        m_bof = true;
    emit reset();
    emit opened();
    emit stateChanged();
    emit scrolled(m_cur);
}

void Dataset::close() {
    if (!isActive())
        return;
    m_rows->clear();
    m_complete = true;
    m_count = -1;
    m_dbRows = 0;
    m_cur = -1;
    m_eof = m_bof = true;
    m_state = Inactive;
    emit reset();
    emit closed();
    emit stateChanged();
}

int Dataset::execSql() {
    QSqlQuery q = m_conn->exec(sql(), m_params);
    return q.numRowsAffected();
}

void Dataset::setUpdateTable(const QString &table, const QString &keyField) {
    m_updateTable = table;
    m_keyField = keyField.isEmpty() ? primaryKeyOf(table) : keyField;
    m_updateResolved = true;
}

void Dataset::resolveUpdateTarget() {
    if (m_updateResolved)
        return;
    m_updateResolved = true;
    // "select ... from <table> [alias] [where ...]": the first table after FROM is the one written
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql());
    if (m.hasMatch()) {
        m_updateTable = m.captured(1);
        m_keyField = primaryKeyOf(m_updateTable);
    } else {
        m_updateTable.clear();
        m_keyField.clear();
    }
}

void Dataset::setCurrent(int row) {
    if (isEmpty()) {
        m_cur = -1;
        return;
    }
    row = std::clamp(row, 0, rowCount() - 1);
    const bool moved = row != m_cur;
    m_cur = row;
    if (moved)
        emit scrolled(m_cur);
}

void Dataset::first() {
    if (m_state == Edit || m_state == Insert)
        post();
    m_bof = true;
    m_eof = isEmpty();
    setCurrent(0);
}

void Dataset::last() {
    if (m_state == Edit || m_state == Insert)
        post();
    fetchAll();
    m_eof = true;
    m_bof = isEmpty();
    setCurrent(rowCount() - 1);
}

void Dataset::next() {
    if (m_state == Edit || m_state == Insert)
        post();
    fetchUpTo(m_cur + 1);
    if (m_cur + 1 >= rowCount()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    setCurrent(m_cur + 1);
}

void Dataset::prior() {
    if (m_state == Edit || m_state == Insert)
        post();
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    m_bof = false;
    setCurrent(m_cur - 1);
}

bool Dataset::moveTo(int row) {
    fetchUpTo(row);
    if (row < 0 || row >= rowCount())
        return false;
    if ((m_state == Edit || m_state == Insert) && row != m_cur)
        post();
    m_eof = false;
    m_bof = row == 0;
    setCurrent(row);
    return true;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive) {
    const int col = checkField(fieldName);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // rows not held yet are read a page at a time until the value turns up
    for (int r = 0;; ++r) {
        while (r >= rowCount() && canFetchMore())
            fetchMore();
        if (r >= rowCount())
            break;
        const QVariant v = m_rows->get(r, col);
        bool eq;
        if (isNumericField(col))
            eq = !v.isNull() && v.toDouble() == value.toDouble();
        else
            eq = v.toString().compare(value.toString(), cs) == 0;
        if (eq) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(const QString &name) const { return m_fieldIndex.value(name.toLower(), -1); }

int Dataset::checkField(const QString &name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return i;
}

Field Dataset::field(const QString &name) { return Field(this, checkField(name)); }

QVariant Dataset::value(const QString &name) const {
    const int col = checkField(name);
    return value(m_cur, col);
}

QVariant Field::value() const {
    const Dataset *d = m_ds;
    if (unsigned(d->m_cur) < unsigned(d->m_rows->rows) && unsigned(m_index) < d->m_rows->cols.size())
        return d->m_rows->cols[size_t(m_index)].get(size_t(d->m_cur));
    return d->value(d->m_cur, m_index);
}

QVariant Dataset::value(int row, int col) const {
    // the usual case first: a row held, a field there
    if (unsigned(row) < unsigned(m_rows->rows) && unsigned(col) < m_rows->cols.size())
        return m_rows->get(row, col);
    if (row < 0 || col < 0 || col >= m_fieldNames.size())
        return {};
    fetchUpTo(row);
    if (row >= rowCount())
        return {};
    return m_rows->get(row, col);
}

QMetaType::Type Dataset::fieldType(int col) const { return m_types.value(col, QMetaType::QString); }

bool Dataset::isNumericField(int col) const {
    const auto t = fieldType(col);
    return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
}

bool Dataset::isBooleanField(int col) const { return fieldType(col) == QMetaType::Bool; }

void Dataset::setValue(const QString &name, const QVariant &v) { setValueAt(checkField(name), v); }

void Dataset::setValueAt(int col, const QVariant &v) {
    if (m_state != Edit && m_state != Insert)
        throw DatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (col < 0 || col >= m_fieldNames.size() || m_cur < 0)
        throw DatabaseError(QStringLiteral("%1: no current record").arg(m_name));
    const QVariant value = normalise(m_types[col], v);
    if (value.typeId() == QMetaType::Double && !value.isNull())
        checkFinite(value.toDouble()); // before anything changes
    m_rows->set(m_cur, col, value);
    m_modified[col] = true;
    emit rowChanged(m_cur);
}

void Dataset::setText(int col, const QString &text) {
    if (isNumericField(col)) {
        const double d = parseNumberText(text); // throws before anything changes
        setValueAt(col, d);
    } else if (isBooleanField(col)) {
        const QString s = text.trimmed().toLower();
        setValueAt(col, s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("t"));
    } else if (fieldType(col) == QMetaType::QDateTime) {
        const QString s = text.trimmed();
        if (s.isEmpty()) {
            setValueAt(col, QVariant(QMetaType(QMetaType::QDateTime)));
            return;
        }
        QVariant v = normalise(QMetaType::QDateTime, s);
        if (v.isNull())
            throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(s));
        setValueAt(col, v);
    } else {
        setValueAt(col, text);
    }
}

void limitToField(QObject *edit, const Dataset &ds, const QString &field) {
    const int width = ds.fieldWidth(field);
    if (edit && width > 0)
        edit->setProperty("maxLength", width);
}

void Dataset::setDisplayFormat(const QString &fieldName, const QString &format) {
    m_formatByName.insert(fieldName.toLower(), format);
    const int i = fieldIndex(fieldName);
    if (i >= 0)
        m_formats.insert(i, format);
}

QString Dataset::displayText(int row, int col) const {
    const QVariant v = value(row, col);
    if (v.isNull())
        return {};
    if (isNumericField(col)) {
        const QString fmt = m_formats.value(col);
        return fmt.isEmpty() ? QString::number(v.toDouble(), 'g', 15) : formatFloat(fmt, v.toDouble());
    }
    if (fieldType(col) == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        const QString fmt = m_formats.value(col);
        if (!fmt.isEmpty())
            return dt.toString(fmt);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (isBooleanField(col))
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

void Dataset::edit() {
    if (m_state == Edit || m_state == Insert)
        return;
    if (m_state == Inactive)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
    if (m_readOnly)
        throw DatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    if (m_cur < 0) {
        append();
        return;
    }
    m_editBuffer = m_rows->row(m_cur);
    m_modified = QVector<bool>(m_fieldNames.size(), false);
    m_state = Edit;
    emit stateChanged();
}

void Dataset::append() {
    if (m_state == Edit || m_state == Insert)
        post();
    if (m_state == Inactive)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
    if (m_readOnly)
        throw DatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    // a new row goes after every row of the query
    fetchAll();
    m_rows->pushNullRow();
    m_modified = QVector<bool>(m_fieldNames.size(), false);
    m_editBuffer.clear();
    m_state = Insert;
    m_cur = rowCount() - 1;
    m_eof = true;
    m_bof = false;
    emit rowInserted(m_cur);
    emit stateChanged();
    emit scrolled(m_cur);
}

static QString columnFor(const QString &table, const QString &field) {
    if (table.isEmpty())
        return {};
    if (const ColumnDef *c = findColumn(table, field))
        return QString::fromLatin1(c->name);
    return {};
}

// The WHERE of a write-back: the key as read, and every check field as read.
static QString rowCondition(const QString &keyColumn, const QStringList &checkColumns,
                            const QVector<QVariant> &checkValues, QVariantMap &params) {
    QStringList conds{QStringLiteral("%1 = :key").arg(keyColumn)};
    for (int i = 0; i < checkColumns.size(); ++i) {
        if (checkValues.value(i).isNull()) {
            conds << QStringLiteral("%1 is null").arg(checkColumns[i]);
        } else {
            conds << QStringLiteral("%1 = :chk%2").arg(checkColumns[i]).arg(i);
            params.insert(QStringLiteral("chk%1").arg(i), checkValues[i]);
        }
    }
    return conds.join(QStringLiteral(" and "));
}

// A text longer than its column is refused before it is written, alike on both engines (SQLite
// keeps any length, PostgreSQL answers in its own words); so is a NUL character, which neither
// keeps whole, and half of a UTF-16 pair, which neither keeps as typed.
static void checkFits(const QString &table, const QString &column, const QVariant &v) {
    if (v.isNull() || v.typeId() != QMetaType::QString)
        return;
    const QString text = v.toString();
    if (text.contains(QChar(0)))
        throw Refusal(QStringLiteral("数据表 %1 的栏目“%2”中含有不能保存的空字符,没有保存。").arg(table, column));
    if (holdsLoneSurrogate(text))
        throw Refusal(
            QStringLiteral("数据表 %1 的栏目“%2”中含有不能保存的无效字符,没有保存。").arg(table, column));
    const ColumnDef *c = findColumn(table, column);
    if (c && qstrcmp(c->kind, "t") == 0 && c->width > 0 && text.size() > c->width)
        throw Refusal(QStringLiteral("数据表 %1 的栏目“%2”最多能存 %3 个字符,“%4”有 %5 个字符,没有保存。")
                          .arg(table, column)
                          .arg(c->width)
                          .arg(text.size() > 40 ? text.left(40) + QStringLiteral("…") : text)
                          .arg(text.size()));
}

void Dataset::post() {
    if (m_state != Edit && m_state != Insert)
        return;
    if (beforePost)
        beforePost(*this);
    if (m_updateTable.isEmpty() || !isPlainIdentifier(m_updateTable))
        throw DatabaseError(QStringLiteral("%1: no table to write to").arg(m_name));
    // the hold's check and the write in one transaction
    const HoldScope held(*m_conn, m_writeHold);
    std::optional<Transaction> tx;
    if (m_writeHold)
        tx.emplace(*m_conn);
    const bool knownTable = findTable(m_updateTable) != nullptr;
    QStringList cols;
    QVariantMap params;
    int n = 0;
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (!m_modified.value(i))
            continue;
        QString col = knownTable ? columnFor(m_updateTable, m_fieldNames[i]) : m_fieldNames[i];
        if (col.isEmpty() || !isPlainIdentifier(col))
            continue; // a field of a joined table: not ours to write
        const QString p = QStringLiteral("v%1").arg(n++);
        cols << col;
        params.insert(p, m_rows->get(m_cur, i));
        if (knownTable)
            checkFits(m_updateTable, col, params.value(p));
    }
    if (m_state == Insert) {
        if (!cols.isEmpty()) {
            QStringList ph;
            for (int i = 0; i < cols.size(); ++i)
                ph << QStringLiteral(":v%1").arg(i);
            QSqlQuery q = m_conn->exec(QStringLiteral("insert into %1 (%2) values (%3)")
                                           .arg(m_updateTable, cols.join(QLatin1Char(',')), ph.join(QLatin1Char(','))),
                                       params);
            // counter keys come back from the engine
            const int k = fieldIndex(m_keyField);
            if (k >= 0 && m_rows->get(m_cur, k).isNull()) {
                const QVariant id = q.lastInsertId();
                if (id.isValid())
                    m_rows->set(m_cur, k, normalise(m_types[k], id));
            }
        } else {
            m_conn->exec(QStringLiteral("insert into %1 default values").arg(m_updateTable));
        }
    } else if (!cols.isEmpty()) {
        const int k = fieldIndex(m_keyField);
        if (m_keyField.isEmpty() || k < 0)
            throw DatabaseError(QStringLiteral("%1: no key to write the row back").arg(m_name));
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1 = :v%2").arg(cols[i]).arg(i);
        params.insert(QStringLiteral("key"), m_editBuffer.value(k));
        QStringList checkCols;
        QVector<QVariant> checkValues;
        for (const QString &f : std::as_const(m_checkFields)) {
            const int c = fieldIndex(f);
            const QString col = knownTable ? columnFor(m_updateTable, f) : f;
            if (c < 0 || col.isEmpty() || !isPlainIdentifier(col))
                continue;
            checkCols << col;
            checkValues << m_editBuffer.value(c);
        }
        QSqlQuery q = m_conn->exec(QStringLiteral("update %1 set %2 where %3")
                                       .arg(m_updateTable, sets.join(QLatin1Char(',')),
                                            rowCondition(m_keyField, checkCols, checkValues, params)),
                                   params);
        // another PC deleted the row or moved it to another document: the edit reaches nothing
        if (q.numRowsAffected() == 0)
            throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    }
    if (tx)
        tx->commit();
    m_state = Browse;
    m_editBuffer.clear();
    emit rowChanged(m_cur);
    emit stateChanged();
}

void Dataset::cancel() {
    if (m_state == Edit) {
        m_rows->setRow(m_cur, m_editBuffer);
        m_state = Browse;
        emit rowChanged(m_cur);
    } else if (m_state == Insert) {
        const int r = m_cur;
        m_rows->erase(r);
        m_state = Browse;
        emit rowRemoved(r);
        m_cur = std::min(r, rowCount() - 1);
        m_eof = isEmpty();
    } else {
        return;
    }
    m_editBuffer.clear();
    emit stateChanged();
}

void Dataset::deleteRecord() {
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (m_state == Edit)
        cancel();
    if (m_cur < 0)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    if (m_readOnly)
        throw DatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    const int k = fieldIndex(m_keyField);
    if (m_updateTable.isEmpty() || k < 0 || !isPlainIdentifier(m_updateTable))
        throw DatabaseError(QStringLiteral("%1: no key to delete the row").arg(m_name));
    const HoldScope held(*m_conn, m_writeHold);
    std::optional<Transaction> tx;
    if (m_writeHold)
        tx.emplace(*m_conn);
    QVariantMap params{{QStringLiteral("key"), m_rows->get(m_cur, k)}};
    QStringList checkCols;
    QVector<QVariant> checkValues;
    const bool knownTable = findTable(m_updateTable) != nullptr;
    for (const QString &f : std::as_const(m_checkFields)) {
        const int c = fieldIndex(f);
        const QString col = knownTable ? columnFor(m_updateTable, f) : f;
        if (c < 0 || col.isEmpty() || !isPlainIdentifier(col))
            continue;
        checkCols << col;
        checkValues << m_rows->get(m_cur, c);
    }
    QSqlQuery q = m_conn->exec(QStringLiteral("delete from %1 where %2")
                                   .arg(m_updateTable, rowCondition(m_keyField, checkCols, checkValues, params)),
                               params);
    if (q.numRowsAffected() == 0)
        throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    if (tx)
        tx->commit();
    const int r = m_cur;
    m_rows->erase(r);
    if (!m_complete) {
        // the rows after it move up by one in the query
        --m_dbRows;
        if (m_count > 0)
            --m_count;
    }
    emit rowRemoved(r);
    m_cur = std::min(r, rowCount() - 1);
    m_eof = isEmpty() || r >= rowCount();
    emit scrolled(m_cur);
}

bool Dataset::refreshRow(const QVariant &key) {
    if (!isActive())
        return false;
    if (m_state == Edit || m_state == Insert)
        post();
    const int k = fieldIndex(m_keyField);
    if (m_updateTable.isEmpty() || k < 0 || !isPlainIdentifier(m_updateTable) || !isPlainIdentifier(m_keyField))
        throw DatabaseError(QStringLiteral("%1: no key to read the row").arg(m_name));
    // mostly the current row: no walk over the others
    int held = (m_cur >= 0 && m_rows->get(m_cur, k) == key) ? m_cur : -1;
    for (int r = 0; held < 0 && r < rowCount(); ++r)
        if (m_rows->get(r, k) == key)
            held = r;
    QSqlQuery q = m_conn->exec(QStringLiteral("select * from %1 where %2 = :key").arg(m_updateTable, m_keyField),
                               {{QStringLiteral("key"), key}});
    if (!q.next()) {
        if (held >= 0) {
            m_rows->erase(held);
            if (!m_complete) {
                // the rows after it move up by one in the query
                --m_dbRows;
                if (m_count > 0)
                    --m_count;
            }
            emit rowRemoved(held);
            m_cur = std::min(held, rowCount() - 1);
            m_eof = isEmpty();
            emit scrolled(m_cur);
        }
        return false;
    }
    const QSqlRecord rec = q.record();
    QVector<QVariant> row = held >= 0 ? m_rows->row(held) : QVector<QVariant>(m_fieldNames.size());
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        const int c = rec.indexOf(m_fieldNames[i]);
        if (c >= 0)
            row[i] = normalise(m_types[i], q.value(c));
    }
    q.finish();
    if (held >= 0) {
        m_rows->setRow(held, row);
        emit rowChanged(held);
    } else {
        // a row new to this dataset goes last, after every row the query still holds
        while (canFetchMore())
            fetchMore();
        m_rows->pushNullRow();
        held = rowCount() - 1;
        m_rows->setRow(held, row);
        if (m_count >= 0)
            ++m_count;
        emit rowInserted(held);
    }
    setCurrent(held);
    m_eof = false;
    m_bof = held == 0;
    return true;
}

void Dataset::refresh() {
    if (!isActive()) {
        open();
        return;
    }
    if (m_state == Edit || m_state == Insert)
        post();
    const int k = fieldIndex(m_keyField);
    const QVariant key = (k >= 0 && m_cur >= 0) ? m_rows->get(m_cur, k) : QVariant();
    const int pos = m_cur;
    const QSignalBlocker block(this);
    open();
    bool found = false;
    if (key.isValid() && !key.isNull() && fieldIndex(m_keyField) >= 0) {
        const int kk = fieldIndex(m_keyField);
        for (int r = 0;; ++r) {
            // on demand, pages are read until the row turns up, as far as it was scrolled
            while (r >= rowCount() && canFetchMore())
                fetchMore();
            if (r >= rowCount())
                break;
            if (m_rows->get(r, kk) == key) {
                m_cur = r;
                found = true;
                break;
            }
        }
    }
    if (!found && !isEmpty()) {
        fetchUpTo(pos);
        m_cur = std::clamp(pos, 0, rowCount() - 1);
    }
    m_eof = isEmpty();
    m_bof = m_cur <= 0;
    blockSignals(false);
    emit reset();
    emit scrolled(m_cur);
}

int Dataset::fieldWidth(int col) const {
    if (col < 0 || col >= m_fieldNames.size() || m_updateTable.isEmpty())
        return 0;
    const ColumnDef *c = findColumn(m_updateTable, m_fieldNames[col]);
    return c && qstrcmp(c->kind, "t") == 0 ? (c->width > 0 ? c->width : 20) : 0;
}

void Dataset::setMaster(Dataset *master, const QString &param, const QString &masterField) {
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterParam = param;
    m_masterField = masterField;
    if (!master)
        return;
    connect(master, &Dataset::scrolled, this, [this] { followMaster(); });
    connect(master, &Dataset::closed, this, [this] { close(); });
}

void Dataset::followMaster() {
    if (!m_master || !m_master->isActive())
        return;
    QVariant v;
    if (m_master->m_cur >= 0 && m_master->hasField(m_masterField))
        v = m_master->value(m_master->m_cur, m_master->fieldIndex(m_masterField));
    if (isActive() && m_params.value(m_masterParam) == v && m_params.contains(m_masterParam))
        return;
    setParam(m_masterParam, v.isNull() ? QVariant(QString()) : v);
    open();
}

} // namespace mx
