// The "current" instance of an engine object that can exist more than once at a time (worlds, asset
// databases, apps): the most recently made one that still lives. Lifetimes need not nest.
#pragma once

#include <algorithm>
#include <vector>

namespace platform {

template <class T>
class CurrentStack {
public:
    static void Push(T* item) { Items().push_back(item); }
    static void Remove(T* item) {
        auto& items = Items();
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    }
    static T* Top() { return Items().empty() ? nullptr : Items().back(); }
    static void MakeTop(T* item) {  // a living item becomes the current one again
        Remove(item);
        Push(item);
    }

private:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
};

}  // namespace platform
