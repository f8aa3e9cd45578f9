#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// A box around a collider, a little larger than the collider, so that the narrow-phase tests'
// rounding never makes a pair they would find touching fall outside it.
struct BroadBounds
{
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    // False when a coordinate is NaN or infinite: such a body is a candidate of every pair, as the
    // narrow phase would be asked about it.
    bool finite = true;

    bool Overlaps(const BroadBounds& other) const
    {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
    bool operator==(const BroadBounds& other) const
    {
        return finite == other.finite && min == other.min && max == other.max;
    }
};

// Finds the bodies whose bounds overlap a box, among numbered bodies (the entity array's slots),
// in time that does not grow with the world: a hash grid of cells about twice the typical body's
// size. Bodies far larger than a cell (a floor) are kept in a short list every query reads. Bodies
// move between queries (Set): only one that changes cells touches the grid, and the grid is kept
// from one collision pass to the next.
class BroadPhase
{
public:
    // Numbers the bodies 0 to count - 1: those beyond go, new ones are absent.
    void Resize(int32_t count);
    // Before queries, once the bodies are Set: chooses the cells for the bodies' sizes, and lays
    // the grid anew if they are far from the last choice.
    void Prepare();
    // The body's bounds now, or its absence (no collider, or one that collides with nothing).
    void Set(int32_t body, const BroadBounds& bounds);
    void Clear(int32_t body);
    bool IsPresent(int32_t body) const { return m_Bodies[static_cast<size_t>(body)].kind != Kind::Absent; }
    const BroadBounds& BoundsOf(int32_t body) const { return m_Bodies[static_cast<size_t>(body)].bounds; }

    // The present bodies numbered above `after` whose bounds overlap `bounds`, ascending.
    void Query(const BroadBounds& bounds, int32_t after, std::vector<int32_t>& out);
    // The same for a present body's own bounds: its cells are found through its own entries, with
    // no lookup in the cell table.
    void QueryBody(int32_t body, int32_t after, std::vector<int32_t>& out);

private:
    enum class Kind : uint8_t
    {
        Absent,
        Grid,   // in the cells its bounds cover
        Large,  // in m_Large: covers too many cells
        Always, // in m_Always: not finite
    };
    struct CellRange
    {
        int32_t min[3];
        int32_t max[3];
        bool operator==(const CellRange& o) const
        {
            return min[0] == o.min[0] && min[1] == o.min[1] && min[2] == o.min[2] && max[0] == o.max[0] &&
                   max[1] == o.max[1] && max[2] == o.max[2];
        }
    };
    struct Body
    {
        BroadBounds bounds;
        CellRange cells{};
        Kind kind = Kind::Absent;
        int32_t firstEntry = -1; // its entries, one per cell it covers
    };
    struct Entry
    {
        int32_t body;        // -1 while free
        int32_t next;        // the next entry of the cell, or -1 (the next free one while free)
        int32_t cell;        // the cell's place in the table
        int32_t nextOfBody;  // the body's next entry, or -1
    };

    CellRange CellsOf(const BroadBounds& bounds) const;
    static int64_t CellCount(const CellRange& range);
    void Insert(int32_t body);
    void Remove(int32_t body);
    // The cell's place in the table (-1: no such cell); `create` makes the cell if missing.
    int32_t CellSlot(uint64_t key, bool create);
    // Appends the bodies of one cell that answer the query, and those every query reads.
    void Collect(int32_t cell, const BroadBounds& bounds, int32_t after, std::vector<int32_t>& out) const;
    void CollectOthers(const BroadBounds& bounds, int32_t after, std::vector<int32_t>& out) const;
    void GrowTable();
    static void Unlist(std::vector<int32_t>& list, int32_t body);

    std::vector<Body> m_Bodies;
    float m_CellSize = 1.0f;
    float m_InverseCell = 1.0f;
    // Open addressing: keys (packed cell coordinates, EmptyKey when free) and their list heads.
    std::vector<uint64_t> m_Keys;
    std::vector<int32_t> m_Heads;
    size_t m_UsedCells = 0;
    std::vector<Entry> m_Entries;
    int32_t m_FreeEntry = -1;
    std::vector<int32_t> m_Large;
    std::vector<int32_t> m_Always;
    int32_t m_GridBodies = 0;
    // Whether the cell size is chosen and the bodies placed (Prepare).
    bool m_Built = false;
    std::vector<float> m_Widths; // Prepare's, kept to reuse
};
