/*
 * Packs per-frame input into a compact byte stream and reads it back. A Writer appends a header,
 * blocks of frames and an end mark to m_Pending, each closed by a CRC-32; Start comes first and
 * End last. A frame is stored as its differences from the one before, so both sides keep
 * m_Previous and must begin from the same state. Reader::Open decodes the whole stream once to
 * check and count it, then rewinds, and Next decodes the same frames again through ReadFrame.
 */
#include "Session/Recording.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace Recording
{
namespace
{
constexpr uint8_t Magic[8] = {'Z', 'E', 'L', 'K', 'R', 'E', 'C', 0x1A};
constexpr uint8_t FramesBlock = 'F';
constexpr uint8_t EndBlock = 'E';
// One kind byte, eight bytes of frame total and four of checksum; the checksum covers the first
// nine.
constexpr size_t EndMarkBytes = 13;
// Stands for "no salvageable tail" in m_TailStart, where zero or more is a byte offset in the
// file.
constexpr size_t NoTail = static_cast<size_t>(-1);
// What looking for whole blocks after a damaged one may hash: plenty for real damage, where
// candidates are rare, and a bound on a hostile file.
constexpr uint64_t TailHashBudget = 64ull << 20;

constexpr uint8_t KeysChanged = 1;
constexpr uint8_t CursorMoved = 2;
constexpr uint8_t WindowChanged = 4;
constexpr uint8_t CursorUnavailable = 8;
// The four flags above together, 1 + 2 + 4 + 8; ReadFrame refuses a frame with a higher bit set.
constexpr uint8_t KnownFlags = 15;

constexpr uint8_t WindowActive = 1;
constexpr uint8_t WindowMinimized = 2;
constexpr uint8_t WindowMaximized = 4;

// Builds the table for the reflected CRC-32 polynomial at compile time: entry i is the effect of
// shifting the eight bits of i through the register, which lets Crc32 take a byte per step.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

// Moves the sign to the lowest bit so that small values of either sign make short varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The shift is done unsigned, so large values cannot overflow.
uint64_t ZigZag(int64_t value)
{
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value < 0 ? -1 : 0);
}

// Undoes ZigZag: for 3 the shift gives 1, the low bit gives a mask of all ones, and the result is
// -2.
int64_t UnZigZag(uint64_t value)
{
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// Differences wrap like the counter itself: any pair of values has one.
int64_t Difference(int64_t now, int64_t before)
{
    return static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(before));
}

void PutU8(std::vector<uint8_t>& out, uint8_t value)
{
    out.push_back(value);
}

// Writes the low byte first whatever the machine's own byte order: 0x0102 in two bytes gives 02
// 01.
void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Seven bits a byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. Values below 128 take one byte.
void PutVarint(std::vector<uint8_t>& out, uint64_t value)
{
    while (value >= 0x80)
    {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// A longer name is cut to MaxNameBytes, because Cursor::Name refuses a larger size and the whole
// header with it.
void PutName(std::vector<uint8_t>& out, const std::string& name)
{
    const size_t size = name.size() < MaxNameBytes ? name.size() : MaxNameBytes;
    PutLittleEndian(out, size, 2);
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(size));
}

// Covers everything from the given offset to the present end, so it has to be called after the
// last byte of the part it closes.
void PutChecksum(std::vector<uint8_t>& out, size_t from)
{
    PutLittleEndian(out, Crc32(out.data() + from, out.size() - from), 4);
}

// Bounded reads over [position, end): each one fails instead of reading past the end.
struct Cursor
{
    const uint8_t* data;
    size_t position;
    size_t end;

    // Relies on position not being past end; the unsigned subtraction would otherwise wrap to a
    // huge count.
    size_t Left() const { return end - position; }

    // On failure both the value and the position are left as they were.
    bool LittleEndian(uint64_t& value, int bytes)
    {
        if (Left() < static_cast<size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint64_t>(data[position + static_cast<size_t>(i)]) << (8 * i);
        position += static_cast<size_t>(bytes);
        return true;
    }

    bool U8(uint8_t& value)
    {
        if (Left() < 1)
            return false;
        value = data[position++];
        return true;
    }

    // At most ten bytes, and the tenth may only hold the 64th bit.
    bool Varint(uint64_t& value)
    {
        value = 0;
        for (int shift = 0; shift < 70; shift += 7)
        {
            uint8_t byte = 0;
            if (!U8(byte))
                return false;
            if (shift == 63 && byte > 1)
                return false;
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool Name(std::string& name)
    {
        uint64_t size = 0;
        if (!LittleEndian(size, 2) || size > MaxNameBytes || Left() < size)
            return false;
        name.assign(reinterpret_cast<const char*>(data + position), static_cast<size_t>(size));
        position += static_cast<size_t>(size);
        return true;
    }
};

// Refuses a difference that no two 32-bit values can have (beyond 4294967295 either way) before
// adding, so the 64-bit sum cannot overflow. The result is written on success alone.
bool AddToInt32(int32_t base, int64_t difference, int32_t& result)
{
    // Both terms are within 64 bits of range here: the varint gave at most 63 bits of magnitude.
    if (difference > INT32_MAX - static_cast<int64_t>(INT32_MIN) ||
        difference < INT32_MIN - static_cast<int64_t>(INT32_MAX))
        return false;
    const int64_t sum = static_cast<int64_t>(base) + difference;
    if (sum < INT32_MIN || sum > INT32_MAX)
        return false;
    result = static_cast<int32_t>(sum);
    return true;
}

bool ToInt32(int64_t value, int32_t& result)
{
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    result = static_cast<int32_t>(value);
    return true;
}
} // namespace

// Starts from all ones and inverts at the end, as the common CRC-32 does; empty input gives 0.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Expects m_Pending to be empty, since the header checksum is taken from offset 0. The frame total
// and the open block are not reset here, so one Writer serves one recording.
void Writer::Start(const Header& header)
{
    m_Pending.insert(m_Pending.end(), std::begin(Magic), std::end(Magic));
    PutLittleEndian(m_Pending, FormatVersion, 2);
    // Gathered apart because their size is written ahead of them. Names of 5 and 4 bytes give 2 +
    // 5 + 2 + 4 + 8 + 8 = 29 bytes.
    std::vector<uint8_t> fields;
    PutName(fields, header.engineVersion);
    PutName(fields, header.scene);
    PutLittleEndian(fields, static_cast<uint64_t>(header.frequency), 8);
    PutLittleEndian(fields, static_cast<uint64_t>(header.startCounter), 8);
    PutLittleEndian(m_Pending, fields.size(), 2);
    m_Pending.insert(m_Pending.end(), fields.begin(), fields.end());
    PutChecksum(m_Pending, 0);
    // Must match what Reader::Rewind sets up, or the first frame's differences would be applied to
    // the wrong values.
    m_Previous = FrameInputs{};
    m_Previous.counter = header.startCounter;
    m_Frequency = header.frequency;
    m_SealedCounter = header.startCounter;
    // A block is sealed once it reaches BlockBytes, so it can pass that by the frame that got it
    // there; the extra room is for that frame.
    m_Block.reserve(BlockBytes + 1024);
}

// Writes the flags and the counter step, then just the groups that changed, in the order ReadFrame
// takes them: keys, cursor, window. With nothing changed and a step of 1000 a frame takes three
// bytes: the flags, and 2000 as a two-byte varint.
void Writer::AddFrame(const FrameInputs& frame)
{
    // Holds the keys that went down as well as those that went up; the reader flips the same bits,
    // so no direction is stored.
    const std::bitset<KeyCount> toggled = frame.keysDown ^ m_Previous.keysDown;
    const bool cursorMoved = frame.cursor.x != m_Previous.cursor.x || frame.cursor.y != m_Previous.cursor.y;
    const bool windowChanged = frame.window != m_Previous.window;
    uint8_t flags = 0;
    if (toggled.any())
        flags |= KeysChanged;
    if (cursorMoved)
        flags |= CursorMoved;
    if (windowChanged)
        flags |= WindowChanged;
    // Unlike the other flags this is a state, not a change: it is set on every frame without a
    // cursor and has no data behind it.
    if (!frame.cursorAvailable)
        flags |= CursorUnavailable;
    PutU8(m_Block, flags);
    PutVarint(m_Block, ZigZag(Difference(frame.counter, m_Previous.counter)));
    if (toggled.any())
    {
        PutVarint(m_Block, toggled.count());
        // Rising order is part of the format: ReadFrame refuses a key that is not above the one
        // before it.
        for (size_t key = 0; key < KeyCount; ++key)
        {
            if (toggled[key])
                PutU8(m_Block, static_cast<uint8_t>(key));
        }
    }
    if (cursorMoved)
    {
        // Widened before subtracting, as two 32-bit positions can lie further apart than 32 signed
        // bits hold.
        PutVarint(m_Block, ZigZag(static_cast<int64_t>(frame.cursor.x) - m_Previous.cursor.x));
        PutVarint(m_Block, ZigZag(static_cast<int64_t>(frame.cursor.y) - m_Previous.cursor.y));
    }
    if (windowChanged)
    {
        // The window is stored whole rather than as differences, so one changed field writes all
        // of them.
        const WindowState& w = frame.window;
        PutVarint(m_Block, w.width);
        PutVarint(m_Block, w.height);
        PutVarint(m_Block, ZigZag(w.origin.x));
        PutVarint(m_Block, ZigZag(w.origin.y));
        PutU8(m_Block,
              static_cast<uint8_t>((w.active ? WindowActive : 0) | (w.minimized ? WindowMinimized : 0) |
                                   (w.maximized ? WindowMaximized : 0)));
    }
    // Sealing does not reset this, so the first frame of a block builds on the last frame of the
    // block before. A block therefore cannot be decoded without those ahead of it.
    m_Previous = frame;
    ++m_BlockFrames;
    ++m_Frames;
    // A clock that steps back seals too: sealing early costs a few bytes, never a frame.
    const int64_t sinceSeal = Difference(frame.counter, m_SealedCounter);
    // Seals by size, or once m_Frequency ticks have passed: at a frequency of 1000 and a last seal
    // at 5000, a frame at 6000 closes the block. Whole blocks are what Reader::Open can keep from
    // a file that was cut short.
    if (m_Block.size() >= BlockBytes || sinceSeal >= m_Frequency || sinceSeal < 0)
        SealBlock();
}

// Moves the open block to m_Pending as kind, frame count, payload size, payload and checksum. An
// empty block is skipped, since the reader refuses a count of zero.
void Writer::SealBlock()
{
    if (m_BlockFrames == 0)
        return;
    const size_t start = m_Pending.size();
    PutU8(m_Pending, FramesBlock);
    PutLittleEndian(m_Pending, m_BlockFrames, 4);
    PutLittleEndian(m_Pending, m_Block.size(), 4);
    m_Pending.insert(m_Pending.end(), m_Block.begin(), m_Block.end());
    PutChecksum(m_Pending, start);
    m_Block.clear();
    m_BlockFrames = 0;
    m_SealedCounter = m_Previous.counter;
}

// Seals first, so that the total in the end mark matches the frames written before it. Nothing may
// be appended afterwards: the reader refuses bytes behind the mark.
void Writer::End()
{
    SealBlock();
    const size_t start = m_Pending.size();
    PutU8(m_Pending, EndBlock);
    PutLittleEndian(m_Pending, m_Frames, 8);
    PutChecksum(m_Pending, start);
}

// Returns true for a complete recording, and also for one whose tail is cut or damaged with no
// whole block behind it; m_CutShort then says where it stops. A file that ends inside its third
// block opens with the frames of the first two.
bool Reader::Open(const std::vector<uint8_t>& bytes, std::string& error)
{
    // Just the address is kept, so the vector has to outlive the replay and stay unchanged.
    m_Bytes = &bytes;
    m_Frames = 0;
    m_TailStart = NoTail;
    m_TailCut = false;
    m_CutShort.clear();
    if (!ReadHeader(error))
        return false;
    // The whole file is checked now: a replay never stops half-way on a bad byte.
    Rewind();
    FrameInputs frame;
    // m_Frames is in use while it grows: EnterBlock compares the end mark's total with it, and
    // error texts number frames by it. The loop ends with an empty error only at a good end mark.
    while (ReadFrame(frame, error))
        ++m_Frames;
    if (!error.empty())
    {
        // Bad frames in a block whose checksum holds were written so: never salvaged.
        if (m_TailStart == NoTail)
            return false;
        // Damage with whole blocks after it is no cut: frames would be missing from the middle.
        if (HoldsWholeBlock(m_TailStart + 1))
        {
            // A damaged size field can point past the end of the file and pass for a cut; the
            // whole blocks found behind it show that it is not one.
            if (error.rfind("truncated", 0) == 0)
                error = "corrupt recording (damaged block at byte " + std::to_string(m_TailStart) +
                        ", whole blocks after it)";
            return false;
        }
        // The frames before the tail are accepted, so success is returned with no error text.
        error.clear();
        const std::string at = std::to_string(m_TailStart);
        // A tail that starts at the file's very end means that the last block was whole and just
        // the end mark is absent.
        m_CutShort = m_TailStart == bytes.size() ? "without its end mark"
                     : m_TailCut                 ? "in a block cut short at byte " + at
                                                 : "before a damaged block at byte " + at;
    }
    // The checking pass has moved the position and m_Previous to the end; Next needs both back at
    // the first frame.
    Rewind();
    return true;
}

// Tries each byte offset as the start of a block or end mark, because the size in a damaged block
// cannot be relied on to find the next one. Kind, counts and room are tested first, so that few
// candidates come to be hashed.
bool Reader::HoldsWholeBlock(size_t from) const
{
    const std::vector<uint8_t>& bytes = *m_Bytes;
    uint64_t hashed = 0;
    for (size_t at = from; at < bytes.size(); ++at)
    {
        Cursor in{bytes.data(), at + 1, bytes.size()};
        uint64_t checksum = 0;
        if (bytes[at] == EndBlock)
        {
            uint64_t total = 0;
            if (in.LittleEndian(total, 8) && in.LittleEndian(checksum, 4) &&
                Crc32(bytes.data() + at, EndMarkBytes - 4) == checksum)
                return true;
            continue;
        }
        uint64_t frames = 0;
        uint64_t size = 0;
        if (bytes[at] != FramesBlock || !in.LittleEndian(frames, 4) || !in.LittleEndian(size, 4) ||
            frames == 0 || frames > MaxFramesPerBlock || size == 0 || size > MaxBlockPayload ||
            in.Left() < size + 4)
            continue;
        // Charged before hashing, so a candidate that would pass the budget is not hashed at all.
        // Candidates can overlap, so the sum may grow well beyond the file's size.
        hashed += size;
        if (hashed > TailHashBudget)
            return true; // cannot tell: refused, as damage
        const size_t payloadEnd = in.position + static_cast<size_t>(size);
        Cursor sum{bytes.data(), payloadEnd, bytes.size()};
        sum.LittleEndian(checksum, 4);
        if (Crc32(bytes.data() + at, payloadEnd - at) == checksum)
            return true;
    }
    return false;
}

// With no frames left and both positions at m_FirstBlock, the next ReadFrame enters a block at
// once and skips no checksum. Needs m_Header and m_FirstBlock from ReadHeader.
void Reader::Rewind()
{
    m_Position = m_BlockEnd = m_FirstBlock;
    m_BlockFramesLeft = 0;
    m_AtEnd = false;
    m_FramesRead = 0;
    m_Previous = FrameInputs{};
    m_Previous.counter = m_Header.startCounter;
}

// Stopping at m_Frames keeps the replay out of a tail that Open left off. The error text is
// dropped, as Open has already decoded these same frames.
bool Reader::Next(FrameInputs& frame)
{
    std::string error;
    if (m_Bytes == nullptr || m_FramesRead >= m_Frames || !ReadFrame(frame, error))
        return false;
    ++m_FramesRead;
    return true;
}

bool Reader::ReadHeader(std::string& error)
{
    const std::vector<uint8_t>& bytes = *m_Bytes;
    const size_t magicSize = sizeof Magic;
    const size_t compared = bytes.size() < magicSize ? bytes.size() : magicSize;
    // Compares as many bytes as the file has, so one that stops after "ZEL" passes here and is
    // reported below as truncated, not as a foreign file.
    if (bytes.empty() || std::memcmp(bytes.data(), Magic, compared) != 0)
    {
        error = bytes.empty() ? "empty file, not a Zelk recording" : "not a Zelk recording";
        return false;
    }
    Cursor in{bytes.data(), magicSize, bytes.size()};
    uint64_t version = 0;
    uint64_t fieldsSize = 0;
    // The size test has to come first: in a shorter file the cursor starts past its end, and Left
    // would wrap.
    if (bytes.size() < magicSize || !in.LittleEndian(version, 2))
    {
        error = "truncated recording (it ends inside its header)";
        return false;
    }
    // Checked ahead of the size and checksum, so that a file of another version is reported as
    // such and not as damaged.
    if (version != FormatVersion)
    {
        error = "recording format version " + std::to_string(version) + ", this program reads version " +
                std::to_string(FormatVersion);
        return false;
    }
    // The four extra bytes are the checksum, which the reads below can then take without a check
    // of their own.
    if (!in.LittleEndian(fieldsSize, 2) || in.Left() < fieldsSize + 4)
    {
        error = "truncated recording (it ends inside its header)";
        return false;
    }
    const size_t fieldsEnd = in.position + static_cast<size_t>(fieldsSize);
    uint64_t checksum = 0;
    Cursor sum{bytes.data(), fieldsEnd, bytes.size()};
    sum.LittleEndian(checksum, 4);
    if (Crc32(bytes.data(), fieldsEnd) != checksum)
    {
        error = "corrupt recording (header checksum mismatch)";
        return false;
    }
    // Ends where the fields end, so a wrong name length cannot run on into the checksum.
    Cursor fields{bytes.data(), in.position, fieldsEnd};
    uint64_t frequency = 0;
    uint64_t start = 0;
    // The fields must be used up exactly, and the frequency must be positive when read as signed.
    if (!fields.Name(m_Header.engineVersion) || !fields.Name(m_Header.scene) ||
        !fields.LittleEndian(frequency, 8) || !fields.LittleEndian(start, 8) || fields.Left() != 0 ||
        static_cast<int64_t>(frequency) <= 0)
    {
        error = "corrupt recording (malformed header)";
        return false;
    }
    m_Header.frequency = static_cast<int64_t>(frequency);
    m_Header.startCounter = static_cast<int64_t>(start);
    m_FirstBlock = fieldsEnd + 4;
    return true;
}

// Checks a block's framing and checksum before its frames are decoded. False with an empty error
// means a good end mark. On other failures m_TailStart tells Open what to do: an offset may be
// salvaged, NoTail is refused.
bool Reader::EnterBlock(std::string& error)
{
    const std::vector<uint8_t>& bytes = *m_Bytes;
    const size_t blockStart = m_Position;
    Cursor in{bytes.data(), m_Position, bytes.size()};
    const std::string where = " at byte " + std::to_string(blockStart);
    // From here on, bytes that are not a whole block may be the tail a write cut short left.
    m_TailStart = blockStart;
    uint8_t kind = 0;
    // The file stops right after a whole block or the header. m_TailCut stays false, since no
    // block was begun.
    if (!in.U8(kind))
    {
        error = "truncated recording (it ends after frame " + std::to_string(m_Frames) +
                ", without its end mark)";
        return false;
    }
    if (kind == EndBlock)
    {
        uint64_t total = 0;
        uint64_t checksum = 0;
        if (!in.LittleEndian(total, 8) || !in.LittleEndian(checksum, 4))
        {
            m_TailCut = true;
            error = "truncated recording (it ends inside its end mark)";
            return false;
        }
        if (Crc32(bytes.data() + blockStart, EndMarkBytes - 4) != checksum)
        {
            error = "corrupt recording (checksum mismatch" + where + ")";
            return false;
        }
        // A whole end mark: what it says is no longer a matter of a cut.
        m_TailStart = NoTail;
        if (total != m_Frames)
        {
            error = "corrupt recording (its end mark counts " + std::to_string(total) + " frames, it holds " +
                    std::to_string(m_Frames) + ")";
            return false;
        }
        if (in.Left() != 0)
        {
            error = "corrupt recording (" + std::to_string(in.Left()) + " bytes after its end mark)";
            return false;
        }
        // Leaves the error empty, which is how Open tells the end from a failure; later ReadFrame
        // calls return at once.
        m_AtEnd = true;
        return false;
    }
    if (kind != FramesBlock)
    {
        error = "corrupt recording (unknown block" + where + ")";
        return false;
    }
    uint64_t frames = 0;
    uint64_t size = 0;
    if (!in.LittleEndian(frames, 4) || !in.LittleEndian(size, 4))
    {
        m_TailCut = true;
        error = "truncated recording (it ends inside a block" + where + ")";
        return false;
    }
    // Tested before the room left in the file, so an impossible size counts as damage and does not
    // set m_TailCut.
    if (frames == 0 || frames > MaxFramesPerBlock || size == 0 || size > MaxBlockPayload)
    {
        error = "corrupt recording (impossible block size" + where + ")";
        return false;
    }
    if (in.Left() < size + 4)
    {
        m_TailCut = true;
        error = "truncated recording (it ends inside a block" + where + ")";
        return false;
    }
    const size_t payloadEnd = in.position + static_cast<size_t>(size);
    Cursor sum{bytes.data(), payloadEnd, bytes.size()};
    uint64_t checksum = 0;
    sum.LittleEndian(checksum, 4);
    if (Crc32(bytes.data() + blockStart, payloadEnd - blockStart) != checksum)
    {
        error = "corrupt recording (checksum mismatch" + where + ")";
        return false;
    }
    // The position now stands on the first frame, and m_BlockEnd on the checksum behind the
    // payload.
    m_Position = in.position;
    m_BlockEnd = payloadEnd;
    m_BlockFramesLeft = static_cast<uint32_t>(frames);
    m_TailStart = NoTail;
    return true;
}

// Enters the next block when the present one has no frames left, then decodes one frame. When a
// frame is malformed, m_Previous stays as it was, but the caller's frame may be partly filled.
bool Reader::ReadFrame(FrameInputs& frame, std::string& error)
{
    if (m_AtEnd)
        return false;
    if (m_BlockFramesLeft == 0)
    {
        // A block's frames must fill its payload exactly. This is found on leaving the block, when
        // m_TailStart is NoTail, so Open refuses the file.
        if (m_Position != m_BlockEnd)
        {
            error = "corrupt recording (a block holds more bytes than its frames)";
            return false;
        }
        // Past the checksum of the block just read (there is none before the first one).
        if (m_BlockEnd != m_FirstBlock)
            m_Position = m_BlockEnd + 4;
        if (!EnterBlock(error))
            return false;
    }
    const auto malformed = [this, &error]
    {
        error = "corrupt recording (frame " + std::to_string(m_Frames + 1) + " is malformed)";
        return false;
    };
    // Bounded by the payload, so a malformed frame cannot read into the checksum or the next
    // block.
    Cursor in{m_Bytes->data(), m_Position, m_BlockEnd};
    // Groups whose flag is not set keep their values from the frame before.
    frame = m_Previous;
    uint8_t flags = 0;
    uint64_t delta = 0;
    if (!in.U8(flags) || (flags & ~KnownFlags) != 0 || !in.Varint(delta))
        return malformed();
    // Added unsigned to mirror Difference: a step that wrapped when written wraps back here, where
    // signed overflow would be undefined.
    frame.counter = static_cast<int64_t>(static_cast<uint64_t>(m_Previous.counter) +
                                         static_cast<uint64_t>(UnZigZag(delta)));
    frame.cursorAvailable = (flags & CursorUnavailable) == 0;
    if ((flags & KeysChanged) != 0)
    {
        uint64_t count = 0;
        if (!in.Varint(count) || count == 0 || count > KeyCount)
            return malformed();
        // Starting at -1 lets key 0 come first. Strictly rising keys also rule out a repeat, which
        // would flip the key back.
        int last = -1;
        for (uint64_t i = 0; i < count; ++i)
        {
            uint8_t key = 0;
            if (!in.U8(key) || key <= last)
                return malformed();
            frame.keysDown.flip(key);
            last = key;
        }
    }
    if ((flags & CursorMoved) != 0)
    {
        uint64_t dx = 0;
        uint64_t dy = 0;
        if (!in.Varint(dx) || !in.Varint(dy) ||
            !AddToInt32(m_Previous.cursor.x, UnZigZag(dx), frame.cursor.x) ||
            !AddToInt32(m_Previous.cursor.y, UnZigZag(dy), frame.cursor.y))
            return malformed();
    }
    if ((flags & WindowChanged) != 0)
    {
        uint64_t width = 0;
        uint64_t height = 0;
        uint64_t x = 0;
        uint64_t y = 0;
        uint8_t state = 0;
        // Sizes are tested before they are narrowed, or a width of 65536 would turn into 0.
        if (!in.Varint(width) || width > UINT16_MAX || !in.Varint(height) || height > UINT16_MAX ||
            !in.Varint(x) || !ToInt32(UnZigZag(x), frame.window.origin.x) || !in.Varint(y) ||
            !ToInt32(UnZigZag(y), frame.window.origin.y) || !in.U8(state) ||
            (state & ~(WindowActive | WindowMinimized | WindowMaximized)) != 0)
            return malformed();
        frame.window.width = static_cast<uint16_t>(width);
        frame.window.height = static_cast<uint16_t>(height);
        frame.window.active = (state & WindowActive) != 0;
        frame.window.minimized = (state & WindowMinimized) != 0;
        frame.window.maximized = (state & WindowMaximized) != 0;
    }
    // Reached once the whole frame has decoded, so the position, the frames left and m_Previous
    // move on together.
    m_Position = in.position;
    --m_BlockFramesLeft;
    m_Previous = frame;
    return true;
}
} // namespace Recording
