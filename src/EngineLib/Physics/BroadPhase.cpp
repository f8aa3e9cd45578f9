/*
 * Finds the bodies whose bounds may touch a given box without reading every body each time. Space
 * is cut into cubic cells held in a hash table, and a body is entered in the cells it covers; very
 * large bodies and those without finite bounds go into separate lists. Resize makes the records,
 * Set and Clear fill them, and Prepare picks the cell size and lays the grid, after which Set and
 * Clear update it directly. An entry belongs to two linked lists, its cell's and its body's,
 * joined by index because the entry vector may reallocate.
 */
#include "Physics/BroadPhase.h"

#include <algorithm>
#include <cmath>

namespace
{
// No packed cell equals this: PackCell fills 63 bits and leaves the top one zero.
constexpr uint64_t EmptyKey = ~uint64_t{0};
// Cell coordinates are kept in 21 bits each; bodies beyond share the outermost cells, which keeps
// overlapping ranges overlapping.
constexpr int32_t CoordinateLimit = (1 << 20) - 1;
// A body covering more cells than this is read by every query instead.
constexpr int64_t MostCellsInGrid = 64;

// With cells 4 wide, 9 falls in cell 2 and -0.5 in cell -1.
int32_t CellCoordinate(float value, float inverseCell)
{
    const float cell = std::floor(value * inverseCell);
    // Negated so that NaN is caught too. Both clamps come before the cast, which is undefined for
    // values an int32_t cannot hold.
    if (!(cell > -float(CoordinateLimit)))
        return -CoordinateLimit;
    if (cell > float(CoordinateLimit))
        return CoordinateLimit;
    return static_cast<int32_t>(cell);
}

uint64_t PackCell(int32_t x, int32_t y, int32_t z)
{
    constexpr uint64_t Mask = (uint64_t{1} << 21) - 1;
    // Shifted to start at zero: -1048575 becomes 0 and 1048575 becomes 2097150, which still fits
    // 21 bits.
    const auto part = [](int32_t c) { return static_cast<uint64_t>(c + CoordinateLimit) & Mask; };
    return part(x) | (part(y) << 21) | (part(z) << 42);
}

// The table index uses only the low bits, so the high ones, which hold z, are mixed down into
// them.
size_t HashCell(uint64_t key)
{
    key ^= key >> 31;
    key *= 0x7fb5d329728ea185ull;
    key ^= key >> 27;
    return static_cast<size_t>(key);
}
} // namespace

// Bodies past the new end are cleared while their records still exist, so no list keeps an index
// beyond m_Bodies.
void BroadPhase::Resize(int32_t count)
{
    for (int32_t body = count; body < static_cast<int32_t>(m_Bodies.size()); ++body)
        Clear(body);
    m_Bodies.resize(static_cast<size_t>(count));
}

// Lays the grid when there is none, or when the wanted cell size has reached half or double the
// present one: cells 4 wide stay while the wanted size is between 2 and 8.
void BroadPhase::Prepare()
{
    // Twice the median body's largest width: most bodies then cover one or two cells an axis.
    m_Widths.clear();
    for (const Body& body : m_Bodies)
    {
        if (body.kind != Kind::Absent && body.bounds.finite)
        {
            const glm::vec3 size = body.bounds.max - body.bounds.min;
            m_Widths.push_back(std::max(size.x, std::max(size.y, size.z)));
        }
    }
    float cell = 1.0f;
    if (!m_Widths.empty())
    {
        // Only the middle element needs its sorted place: widths 1, 1, 2, 50, 60 have the median 2
        // and give cells 4 wide, however large the last two are.
        std::nth_element(m_Widths.begin(), m_Widths.begin() + static_cast<std::ptrdiff_t>(m_Widths.size() / 2),
                         m_Widths.end());
        cell = 2.0f * m_Widths[m_Widths.size() / 2];
    }
    // Bodies without extent, or widths that overflow, give no usable cell size.
    if (!std::isfinite(cell) || cell < 1e-3f)
        cell = 1.0f;
    // The grid is kept from pass to pass (a body that stays in its cells costs no grid work); it is
    // laid anew when the bodies' sizes have moved far from its cells'.
    if (m_Built && cell < m_CellSize * 2.0f && cell > m_CellSize * 0.5f)
        return;
    // m_Heads needs no reset, since CellSlot clears a head when it claims the slot.
    std::fill(m_Keys.begin(), m_Keys.end(), EmptyKey);
    m_UsedCells = 0;
    m_Entries.clear();
    m_FreeEntry = -1;
    m_Large.clear();
    m_Always.clear();
    m_GridBodies = 0;
    m_CellSize = cell;
    m_InverseCell = 1.0f / m_CellSize;
    m_Built = true;
    for (int32_t i = 0; i < static_cast<int32_t>(m_Bodies.size()); ++i)
    {
        if (m_Bodies[static_cast<size_t>(i)].kind != Kind::Absent)
            Insert(i);
    }
}

void BroadPhase::Set(int32_t body, const BroadBounds& bounds)
{
    Body& record = m_Bodies[static_cast<size_t>(body)];
    if (!m_Built)
    {
        record.bounds = bounds;
        record.kind = Kind::Grid; // placed by Prepare
        return;
    }
    // With cells 4 wide, a move from 1..2 to 2..3 stays in cell 0. The bounds are stored even so,
    // because queries test them.
    if (record.kind == Kind::Grid && bounds.finite && CellsOf(bounds) == record.cells)
    {
        // Still in the same cells: the common move.
        record.bounds = bounds;
        return;
    }
    // Remove goes by the old kind and entry chain, which Insert overwrites.
    if (record.kind != Kind::Absent)
        Remove(body);
    record.bounds = bounds;
    Insert(body);
}

void BroadPhase::Clear(int32_t body)
{
    if (m_Bodies[static_cast<size_t>(body)].kind == Kind::Absent)
        return;
    // Before the first Prepare a body has a kind but no entries to unlink.
    if (m_Built)
        Remove(body);
    m_Bodies[static_cast<size_t>(body)].kind = Kind::Absent;
}

BroadPhase::CellRange BroadPhase::CellsOf(const BroadBounds& bounds) const
{
    CellRange range;
    for (int axis = 0; axis < 3; ++axis)
    {
        range.min[axis] = CellCoordinate(bounds.min[axis], m_InverseCell);
        range.max[axis] = CellCoordinate(bounds.max[axis], m_InverseCell);
    }
    return range;
}

// The clamp limits an axis to 2097151 cells, and the cube of that stays just below 2^63, so the
// product cannot overflow.
int64_t BroadPhase::CellCount(const CellRange& range)
{
    int64_t count = 1;
    for (int axis = 0; axis < 3; ++axis)
        count *= int64_t{range.max[axis]} - range.min[axis] + 1;
    return count;
}

// Files the body by its stored bounds and sets its kind. It must be in no list yet, or it would be
// entered twice.
void BroadPhase::Insert(int32_t body)
{
    Body& record = m_Bodies[static_cast<size_t>(body)];
    if (!record.bounds.finite)
    {
        record.kind = Kind::Always;
        m_Always.push_back(body);
        return;
    }
    record.cells = CellsOf(record.bounds);
    if (CellCount(record.cells) > MostCellsInGrid)
    {
        record.kind = Kind::Large;
        m_Large.push_back(body);
        return;
    }
    record.kind = Kind::Grid;
    ++m_GridBodies;
    record.firstEntry = -1;
    const CellRange& c = record.cells;
    for (int32_t z = c.min[2]; z <= c.max[2]; ++z)
        for (int32_t y = c.min[1]; y <= c.max[1]; ++y)
            for (int32_t x = c.min[0]; x <= c.max[0]; ++x)
            {
                // The cell first: making it may grow the table, which renumbers the entries' cells.
                const int32_t cell = CellSlot(PackCell(x, y, z), true);
                int32_t entry = m_FreeEntry;
                if (entry >= 0)
                {
                    m_FreeEntry = m_Entries[static_cast<size_t>(entry)].next;
                }
                else
                {
                    entry = static_cast<int32_t>(m_Entries.size());
                    m_Entries.push_back(Entry{});
                }
                // The new entry goes to the front of both its cell's list and its body's list.
                m_Entries[static_cast<size_t>(entry)] =
                    Entry{body, m_Heads[static_cast<size_t>(cell)], cell, record.firstEntry};
                m_Heads[static_cast<size_t>(cell)] = entry;
                record.firstEntry = entry;
            }
}

// Unlinks the body but leaves its kind as it was; Set and Clear settle that afterwards.
void BroadPhase::Remove(int32_t body)
{
    Body& record = m_Bodies[static_cast<size_t>(body)];
    switch (record.kind)
    {
    case Kind::Absent:
        return;
    case Kind::Large:
        Unlist(m_Large, body);
        return;
    case Kind::Always:
        Unlist(m_Always, body);
        return;
    case Kind::Grid:
        break;
    }
    --m_GridBodies;
    for (int32_t own = record.firstEntry; own >= 0;)
    {
        Entry& entry = m_Entries[static_cast<size_t>(own)];
        const int32_t nextOwn = entry.nextOfBody;
        // A cell's list is linked one way only, so it is walked from the head to the link that
        // names this entry.
        int32_t* link = &m_Heads[static_cast<size_t>(entry.cell)];
        while (*link != own)
            link = &m_Entries[static_cast<size_t>(*link)].next;
        *link = entry.next;
        // Marks the entry as free, so GrowTable leaves its outdated cell alone.
        entry.body = -1;
        entry.next = m_FreeEntry;
        m_FreeEntry = own;
        own = nextOwn;
    }
    record.firstEntry = -1;
}

// The last element fills the gap, which loses the order; CollectOthers sorts its result anyway.
void BroadPhase::Unlist(std::vector<int32_t>& list, int32_t body)
{
    const auto found = std::find(list.begin(), list.end(), body);
    if (found != list.end())
    {
        *found = list.back();
        list.pop_back();
    }
}

// Finds a cell's slot by linear probing, or returns -1 when it is missing and not to be made. An
// emptied cell keeps its slot until the grid is laid anew, so no gap breaks a probe chain.
int32_t BroadPhase::CellSlot(uint64_t key, bool create)
{
    // Keeps at least half the slots empty, so every probe ends: with 32 of 64 used, the next
    // creating call doubles the table first.
    if (create && (m_UsedCells + 1) * 2 > m_Keys.size())
        GrowTable();
    if (m_Keys.empty())
        return -1;
    const size_t mask = m_Keys.size() - 1;
    for (size_t i = HashCell(key) & mask;; i = (i + 1) & mask)
    {
        if (m_Keys[i] == key)
            return static_cast<int32_t>(i);
        if (m_Keys[i] == EmptyKey)
        {
            if (!create)
                return -1;
            m_Keys[i] = key;
            m_Heads[i] = -1;
            ++m_UsedCells;
            return static_cast<int32_t>(i);
        }
    }
}

void BroadPhase::GrowTable()
{
    // Starting at 64 and doubling keeps the size a power of two, which the mask relies on.
    std::vector<uint64_t> keys(std::max<size_t>(64, m_Keys.size() * 2), EmptyKey);
    std::vector<int32_t> heads(keys.size(), -1);
    const size_t mask = keys.size() - 1;
    // Old slot to new slot, so that the entries in use can be renumbered below.
    std::vector<int32_t> moved(m_Keys.size(), -1);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] == EmptyKey)
            continue;
        size_t j = HashCell(m_Keys[i]) & mask;
        while (keys[j] != EmptyKey)
            j = (j + 1) & mask;
        keys[j] = m_Keys[i];
        heads[j] = m_Heads[i];
        moved[i] = static_cast<int32_t>(j);
    }
    m_Keys.swap(keys);
    m_Heads.swap(heads);
    for (Entry& entry : m_Entries)
    {
        if (entry.body >= 0)
            entry.cell = moved[static_cast<size_t>(entry.cell)];
    }
}

// A body that shares several cells with the query is added once for each; CollectOthers drops the
// repeats.
void BroadPhase::Collect(int32_t cell, const BroadBounds& bounds, int32_t after, std::vector<int32_t>& out) const
{
    for (int32_t e = m_Heads[static_cast<size_t>(cell)]; e >= 0; e = m_Entries[static_cast<size_t>(e)].next)
    {
        const int32_t body = m_Entries[static_cast<size_t>(e)].body;
        if (body > after && m_Bodies[static_cast<size_t>(body)].bounds.Overlaps(bounds))
            out.push_back(body);
    }
}

void BroadPhase::CollectOthers(const BroadBounds& bounds, int32_t after, std::vector<int32_t>& out) const
{
    for (int32_t body : m_Large)
    {
        if (body > after && m_Bodies[static_cast<size_t>(body)].bounds.Overlaps(bounds))
            out.push_back(body);
    }
    // Without finite bounds there is nothing to test, so these are reported to every query.
    for (int32_t body : m_Always)
    {
        if (body > after)
            out.push_back(body);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Fills `out` with the overlapping bodies whose index is above `after`, ascending and without
// repeats. `after` must be at least -1, which asks for all of them.
void BroadPhase::Query(const BroadBounds& bounds, int32_t after, std::vector<int32_t>& out)
{
    out.clear();
    const int32_t count = static_cast<int32_t>(m_Bodies.size());
    const CellRange range = bounds.finite ? CellsOf(bounds) : CellRange{};
    // With 10 bodies in the grid, a box over 3 × 3 × 3 = 27 cells costs more lookups than reading
    // the bodies. That scan runs in index order, so it needs no sorting.
    if (!bounds.finite || CellCount(range) > m_GridBodies)
    {
        // Larger than the grid is worth: every present body is read.
        for (int32_t body = after + 1; body < count; ++body)
        {
            const Body& record = m_Bodies[static_cast<size_t>(body)];
            if (record.kind == Kind::Always ||
                (record.kind != Kind::Absent && (!bounds.finite || record.bounds.Overlaps(bounds))))
                out.push_back(body);
        }
        return;
    }
    for (int32_t z = range.min[2]; z <= range.max[2]; ++z)
        for (int32_t y = range.min[1]; y <= range.max[1]; ++y)
            for (int32_t x = range.min[0]; x <= range.max[0]; ++x)
            {
                // Looks up without creating, so queries never grow the table.
                const int32_t cell = CellSlot(PackCell(x, y, z), false);
                if (cell >= 0)
                    Collect(cell, bounds, after, out);
            }
    CollectOthers(bounds, after, out);
}

// Uses the cells the body is already entered in, which saves hashing them again. With `after`
// equal to `body`, the body itself is left out and a pair is reported only from its lower index.
void BroadPhase::QueryBody(int32_t body, int32_t after, std::vector<int32_t>& out)
{
    const Body& record = m_Bodies[static_cast<size_t>(body)];
    if (record.kind != Kind::Grid)
    {
        Query(record.bounds, after, out);
        return;
    }
    out.clear();
    for (int32_t own = record.firstEntry; own >= 0; own = m_Entries[static_cast<size_t>(own)].nextOfBody)
        Collect(m_Entries[static_cast<size_t>(own)].cell, record.bounds, after, out);
    CollectOthers(record.bounds, after, out);
}
