#pragma once

#include <QStringView>
#include <vector>

// Numbers distinct names in the order they are first added: a small open
// addressing table over views of texts that outlive it. Names compare
// exactly. (Qt's own hash is avoided on purpose: its seeded hash costs more
// than the whole parse of a typical message.)
class NameTable
{
public:
    static constexpr int kAbsent = -1;

    // The number of the name, adding it when new.
    int add(QStringView name);
    // The number of the name, or kAbsent.
    int find(QStringView name) const;
    int size() const { return int(names_.size()); }
    QStringView name(int id) const { return names_[size_t(id)]; }

private:
    static size_t hash(QStringView name);
    void grow();

    std::vector<QStringView> names_;
    std::vector<size_t> hashes_;
    std::vector<int> slots_;
};
