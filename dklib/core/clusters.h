// RecordArray, the growable array of fixed-size plain-data elements, and
// StringArray, the array of owned texts built on it.
//
// Failures are results: an allocation that fails leaves the array as it was,
// sets the status word to 1 and returns 1. A position outside the elements
// stops the program with "pn >= 0 && pn < cnt".
#pragma once

#include "fatal.h"

class RecordArray {
public:
    RecordArray() = default; // no block until init
    RecordArray(int capacity, int grow, int element_size);
    virtual ~RecordArray();
    RecordArray(const RecordArray &) = delete;
    RecordArray &operator=(const RecordArray &) = delete;

    // Called by destroy and destroy_all with the element's address; the base
    // version hands it to the release hook when one is set.
    virtual void release_element(void *element);

    int init(int capacity, int grow, int element_size);
    int set_capacity(int n);
    // Positions 0..count are valid; count appends. Grows by the grow step.
    int insert(int pn, const void *element);
    int append(const void *element);
    int insert_ptr(int pn, const void *p);
    int append_ptr(const void *p);
    void remove(int pn); // the element is not released
    void remove_all();
    void destroy(int pn);
    void destroy_all(); // last first
    void set(int pn, const void *element);
    void get(int pn, void *out) const;
    void set_ptr(int pn, const void *p);
    void *get_ptr(int pn) const;
    // Address of element pn.
    void *operator[](int pn) const { return element(pn); }
    template <class T> T &at(int pn) const { return *static_cast<T *>(element(pn)); }
    // destroy_all, then the block is freed; init again before further use.
    void release();

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    int grow_step() const { return m_grow; }
    int element_size() const { return m_size; }
    int status() const { return m_status; }
    bool has_block() const { return m_data != nullptr; }
    void set_release_hook(void (*hook)(void *element)) { m_hook = hook; }

protected:
    void guard(int pn) const
    {
        int cnt = m_count;
        DK_ASSERT(pn >= 0 && pn < cnt);
    }
    void *element(int pn) const
    {
        guard(pn);
        return m_data + (long)pn * m_size;
    }

    int m_size = 0;
    int m_capacity = 0;
    int m_count = 0;
    int m_grow = 0;
    char *m_data = nullptr;
    int m_status = 0;
    void (*m_hook)(void *element) = nullptr;
};

// Texts kept as private copies, one per element. Also remembers the longest
// and shortest text ever added (removals never lower or raise them).
class StringArray : public RecordArray {
public:
    explicit StringArray(int capacity = 16, int grow = 16);
    ~StringArray() override;

    void release_element(void *element) override;

    int append(const char *text);
    int insert(int pn, const char *text);
    int set(int pn, const char *text);
    const char *get(int pn) const;
    char *get(int pn, char *out) const;
    const char *operator[](int pn) const { return get(pn); }

    // One element per line; 0, or -1 when the file cannot be opened or a
    // write comes back short.
    int save(const char *path) const;
    // Appends one element per line read in pieces of at most max_line - 1
    // characters; 0, or -1 when the file cannot be opened.
    int load(const char *path, int max_line);

    int longest() const { return m_longest; }
    int shortest() const { return m_shortest; }

private:
    int m_longest = 0;
    int m_shortest = 2147483647;
};
