#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// The names of a folder's files in list order, as the lists and the import take them:
// the text of all of them in one block, each name followed by a zero byte, and where
// each begins. A folder of a million photographs costs its names' bytes and five bytes
// a name beside them, where a list of strings would cost some thirty more a name and a
// block of the heap for every long one. Copies share that one block, so a copy costs
// nothing; a list changed while it is shared gets a block of its own first.
class NameList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const NameList* list, std::size_t at) : list_(list), at_(at) {}
        std::string_view operator*() const { return (*list_)[at_]; }
        std::string_view operator[](difference_type n) const {
            return (*list_)[at_ + static_cast<std::size_t>(n)];
        }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --at_;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            at_ += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            at_ -= static_cast<std::size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.at_ <=> b.at_;
        }

    private:
        const NameList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    NameList() = default;
    NameList(std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names)
            push_back(name);
    }
    template <typename Iterator> NameList(Iterator first, Iterator last) {
        for (; first != last; ++first)
            push_back(*first);
    }
    // From a list of strings, as a caller that made its own list has it.
    NameList(const std::vector<std::string>& names) { // NOLINT: implicit on purpose
        for (const std::string& name : names)
            push_back(name);
    }

    std::size_t size() const { return data_ ? data_->starts.size() : 0; }
    bool empty() const { return size() == 0; }

    // Name i, whose bytes are followed by a zero byte (c_str).
    std::string_view operator[](std::size_t i) const { return std::string_view(c_str(i)); }
    const char* c_str(std::size_t i) const { return data_->text.data() + data_->starts[i]; }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Adds a name at the end. A name holds no zero byte (no file name can).
    void push_back(std::string_view name) {
        Data& data = Own();
        if (data.text.size() + name.size() + 1 > kMaxText)
            throw std::length_error("the names of the folder are too long to be listed");
        data.starts.push_back(static_cast<std::uint32_t>(data.text.size()));
        data.text.append(name);
        data.text.push_back('\0');
    }
    void clear() { data_.reset(); }
    // Gives back the room left over from growing.
    void shrink_to_fit() {
        if (!data_)
            return;
        Data& data = Own();
        data.text.shrink_to_fit();
        data.starts.shrink_to_fit();
    }

    // Puts the names in a new order: order[k] is the place now of the name that is to
    // come k-th. The text stays where it is; only where each name begins moves.
    void Reorder(const std::vector<std::uint32_t>& order) {
        Data& data = Own();
        std::vector<std::uint32_t> starts(order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            starts[k] = data.starts[order[k]];
        data.starts = std::move(starts);
    }

    // The names as strings, for a caller that needs a list of its own.
    std::vector<std::string> Strings() const { return {begin(), end()}; }

    friend bool operator==(const NameList& a, const NameList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const NameList& a, const std::vector<std::string>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](std::string_view x, const std::string& y) { return x == y; });
    }

private:
    // Where each name begins counts up to 4 GiB of text: some sixteen million names of
    // the longest kind.
    static constexpr std::size_t kMaxText = std::size_t{0xFFFFFFFF};

    struct Data {
        std::string text;
        std::vector<std::uint32_t> starts;
    };
    // The block to change: made when there is none, copied when it is shared.
    Data& Own() {
        if (!data_)
            data_ = std::make_shared<Data>();
        else if (data_.use_count() > 1)
            data_ = std::make_shared<Data>(*data_);
        return *data_;
    }

    std::shared_ptr<Data> data_; // none while the list is empty
};

} // namespace vernisel
