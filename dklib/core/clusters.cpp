/*
 * Growable arrays of fixed-size elements kept as raw bytes in one block, and on top of them an
 * array of owned C strings. Every insertion ends in RecordArray::insert, which enlarges a full
 * block by a fixed step; strings are stored as pointers to private copies and freed through the
 * virtual release_element. The destroy calls release an element before closing its slot, while the
 * remove calls only close the slot.
 */
#include "clusters.h"

#include "dkstring.h"
#include "fatal.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------
// RecordArray

RecordArray::RecordArray(int capacity, int grow, int element_size)
{
    init(capacity, grow, element_size);
}

RecordArray::~RecordArray()
{
    if (m_data)
        release();
}

void RecordArray::release_element(void *element)
{
    if (m_hook)
        m_hook(element);
}

int RecordArray::init(int capacity, int grow, int element_size)
{
    std::free(m_data);
    m_data = nullptr;
    m_size = element_size;
    // With a step of 0, set_capacity would succeed at the old size and insert would then write
    // past the block.
    m_grow = grow > 0 ? grow : 1;
    m_count = 0;
    m_capacity = 0;
    return m_status = set_capacity(capacity);
}

int RecordArray::set_capacity(int n)
{
    if (n == m_capacity)
        return m_status = 0;
    // The block never shrinks below the elements held: with 5 held, a request for 3 gives 5.
    if (n < m_count)
        n = m_count;
    size_t bytes = size_t(n) * size_t(m_size);
    // realloc lets a large block grow in place (or be moved by the kernel
    // without copying), so growing by a fixed step stays linear; on failure
    // the old block stays as it was.
    char *block = static_cast<char *>(std::realloc(m_data, bytes ? bytes : 1));
    if (!block)
        return m_status = 1;
    m_data = block;
    m_capacity = n;
    return m_status = 0;
}

int RecordArray::insert(int pn, const void *element)
{
    // Positions 0..count: anything else would move bytes outside the block.
    int cnt = m_count;
    DK_ASSERT(pn >= 0 && pn <= cnt);
    if (m_count == m_capacity && set_capacity(m_count + m_grow) != 0)
        return m_status = 1;
    char *at = m_data + size_t(pn) * size_t(m_size);
    // Opens a gap for the new element: inserting at 1 among 3 elements of 8 bytes moves 16 bytes
    // from offset 8 to offset 16.
    std::memmove(at + m_size, at, size_t(m_count - pn) * size_t(m_size));
    std::memmove(at, element, size_t(m_size));
    ++m_count;
    return m_status = 0;
}

int RecordArray::append(const void *element)
{
    return insert(m_count, element);
}

// Stores the pointer itself, not what it points to, so the element size must be that of a pointer.
int RecordArray::insert_ptr(int pn, const void *p)
{
    return insert(pn, &p);
}

int RecordArray::append_ptr(const void *p)
{
    return insert(m_count, &p);
}

void RecordArray::remove(int pn)
{
    guard(pn);
    char *at = m_data + size_t(pn) * size_t(m_size);
    std::memmove(at, at + m_size, size_t(m_count - pn - 1) * size_t(m_size));
    --m_count;
}

void RecordArray::remove_all()
{
    while (m_count > 0)
        remove(m_count - 1);
}

void RecordArray::destroy(int pn)
{
    release_element(element(pn));
    remove(pn);
}

// Works from the end, so no removal has later elements to move.
void RecordArray::destroy_all()
{
    while (m_count > 0)
        destroy(m_count - 1);
}

void RecordArray::set(int pn, const void *e)
{
    std::memmove(element(pn), e, size_t(m_size));
}

void RecordArray::get(int pn, void *out) const
{
    std::memmove(out, element(pn), size_t(m_size));
}

void RecordArray::set_ptr(int pn, const void *p)
{
    std::memcpy(element(pn), &p, sizeof p);
}

void *RecordArray::get_ptr(int pn) const
{
    void *p;
    std::memcpy(&p, element(pn), sizeof p);
    return p;
}

// Leaves the element size at 0, so the array needs init before it can take elements again.
void RecordArray::release()
{
    destroy_all();
    std::free(m_data);
    m_data = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_size = 0;
    m_grow = 0;
}

// ---------------------------------------------------------------------------
// StringArray

StringArray::StringArray(int capacity, int grow) : RecordArray(capacity, grow, int(sizeof(char *))) {}

// release leaves m_data null, so the base destructor that follows finds nothing to free.
StringArray::~StringArray()
{
    // The base destructor would only see the base release_element.
    if (m_data)
        release();
}

void StringArray::release_element(void *element)
{
    // A hook still sees the text before it goes.
    RecordArray::release_element(element);
    char *text;
    std::memcpy(&text, element, sizeof text);
    std::free(text);
}

int StringArray::append(const char *text)
{
    return insert(m_count, text);
}

int StringArray::insert(int pn, const char *text)
{
    if (!text)
        text = "";
    int len = int(std::strlen(text));
    if (len > m_longest)
        m_longest = len;
    if (len < m_shortest)
        m_shortest = len;
    char *copy = strdup(text);
    if (!copy)
        return m_status = 1;
    // The array owns the copy only once its pointer is stored; if that fails, the copy is freed
    // here.
    if (insert_ptr(pn, copy) != 0)
        std::free(copy);
    return m_status;
}

int StringArray::set(int pn, const char *text)
{
    // The old text is freed and its slot closed first, so the insertion finds room without growing
    // the block.
    destroy(pn);
    return insert(pn, text);
}

const char *StringArray::get(int pn) const
{
    return static_cast<const char *>(get_ptr(pn));
}

char *StringArray::get(int pn, char *out) const
{
    const char *text = get(pn);
    std::memmove(out, text, std::strlen(text) + 1);
    return out;
}

// Builds the whole text in memory and hands it over in one call, with a newline after every item,
// the last one too.
int StringArray::save(const char *path) const
{
    std::string data;
    for (int i = 0; i < m_count; ++i) {
        data += get(i);
        data += '\n';
    }
    return plat_replace_file(path, data.data(), data.size()) == 0 ? 0 : -1;
}

int StringArray::load(const char *path, int max_line)
{
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    // fgets with a size below 2 reads nothing and would never reach the end.
    if (max_line < 2)
        max_line = 2;
    char *line = static_cast<char *>(std::malloc(size_t(max_line) + 1));
    if (!line) {
        std::fclose(f);
        return -1;
    }
    // fgets takes at most max_line - 1 bytes, so a longer line becomes several items: with
    // max_line 4, the line abcde gives abc and de. They go after the items already held.
    while (std::fgets(line, max_line, f)) {
        size_t len = std::strlen(line);
        if (len > 0 && line[len - 1] == '\n')
            line[len - 1] = '\0';
        append(line);
    }
    std::free(line);
    std::fclose(f);
    return 0;
}
