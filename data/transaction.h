#pragma once
// One unit of work on a connection: begun when made, rolled back when it goes out of scope
// without a commit, so that no failed step can leave it open. Nested units join the
// outermost one (DbEngine::begin).
class DbEngine;

class Transaction {
public:
    explicit Transaction(DbEngine &engine);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the unit could not be begun; the engine's error says why.
    bool begun() const { return m_open; }
    // Writes the unit (the outermost commit does); false when that failed.
    bool commit();
    // Throws the unit away now, before the scope ends (to read on outside it).
    void rollback();

private:
    DbEngine &m_engine;
    bool m_open = false;
};
