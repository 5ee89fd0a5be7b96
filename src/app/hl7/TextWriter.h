#pragma once

#include <QString>
#include <QStringView>
#include <cstring>

// Builds a long text from many small pieces with one buffer that grows by
// doubling; cheaper than appending each piece to a QString.
class TextWriter
{
public:
    explicit TextWriter(qsizetype capacity)
    {
        text_.resize(capacity < 64 ? 64 : capacity);
        data_ = text_.data();
    }

    void put(QStringView piece)
    {
        reserve(piece.size());
        used_ = copy(data_ + used_, piece) - data_;
    }

    qsizetype used() const { return used_; }

    void put(char16_t c)
    {
        reserve(1);
        data_[used_++] = QChar(c);
    }

    // ASCII text
    template <qsizetype N> void put(const char (&ascii)[N])
    {
        reserve(N - 1);
        QChar* out = data_ + used_;
        for (qsizetype i = 0; i < N - 1; ++i)
            out[i] = QLatin1Char(ascii[i]);
        used_ += N - 1;
    }

    // Room for `count` more characters written directly; hand the end of
    // what was written back with commit().
    QChar* claim(qsizetype count)
    {
        reserve(count);
        return data_ + used_;
    }
    void commit(const QChar* end) { used_ = end - data_; }

    QString finish()
    {
        text_.resize(used_);
        data_ = nullptr;
        return std::move(text_);
    }

    // Helpers for claimed room.
    static QChar* copy(QChar* out, QStringView piece)
    {
        const qsizetype n = piece.size();
        if (n > 0)
            std::memcpy(static_cast<void*>(out), piece.data(), size_t(n) * sizeof(QChar));
        return out + n;
    }
    // A non-negative number in decimal; the one decimal writer of the
    // parser (at most 20 characters).
    static QChar* number(QChar* out, qsizetype value)
    {
        if (value < 10) {
            *out++ = QChar(char16_t(u'0' + value));
            return out;
        }
        if (value < 100) {
            *out++ = QChar(char16_t(u'0' + value / 10));
            *out++ = QChar(char16_t(u'0' + value % 10));
            return out;
        }
        char16_t digits[24];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            *out++ = QChar(digits[--count]);
        return out;
    }

private:
    void reserve(qsizetype more)
    {
        if (used_ + more > text_.size()) {
            text_.resize(std::max(text_.size() * 2, used_ + more));
            data_ = text_.data();
        }
    }

    QString text_;
    QChar* data_ = nullptr; // text_'s characters, which the writer alone holds
    qsizetype used_ = 0;
};
