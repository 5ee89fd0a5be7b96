/*
 * Gives each distinct name a number in the order names are first added, using an open addressing
 * table of power-of-two size whose slots hold those numbers. Each name's hash is stored beside it,
 * so grow rehashes without hashing again and probes compare hashes before texts.
 */
#include "app/hl7/NameTable.h"

size_t NameTable::hash(QStringView name)
{
    size_t h = 1469598103934665603ull;
    for (const QChar c : name) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    // The final shift folds high bits into the low bits that the slot mask keeps.
    return h ^ (h >> 29);
}

void NameTable::grow()
{
    const size_t capacity = slots_.empty() ? 32 : slots_.size() * 2;
    slots_.assign(capacity, kAbsent);
    for (int id = 0; id < int(names_.size()); ++id) {
        size_t slot = hashes_[size_t(id)] & (capacity - 1);
        while (slots_[slot] != kAbsent)
            slot = (slot + 1) & (capacity - 1);
        slots_[slot] = id;
    }
}

int NameTable::find(QStringView name) const
{
    if (slots_.empty())
        return kAbsent;
    const size_t h = hash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const int id = slots_[slot];
        if (id == kAbsent)
            return kAbsent;
        if (hashes_[size_t(id)] == h && names_[size_t(id)] == name)
            return id;
    }
}

int NameTable::add(QStringView name)
{
    // Growing before the names pass half the slots keeps an empty slot, which ends every probe in
    // both add and find.
    if ((names_.size() + 1) * 2 > slots_.size())
        grow();
    const size_t h = hash(name);
    const size_t mask = slots_.size() - 1;
    size_t slot = h & mask;
    for (;; slot = (slot + 1) & mask) {
        const int id = slots_[slot];
        if (id == kAbsent)
            break;
        if (hashes_[size_t(id)] == h && names_[size_t(id)] == name)
            return id;
    }
    const int id = int(names_.size());
    names_.push_back(name);
    hashes_.push_back(h);
    slots_[slot] = id;
    return id;
}
