#pragma once

class Database;

// Grows the laboratory's catalogue to `procedures` procedures (a large
// laboratory's), spread over its departments, with realistic codes,
// descriptions, sample types, prices and modification dates, and 90 days
// of orders of the accounts that use them, so that the usage counters have
// history to match. Procedures already there count towards the number;
// nothing is added when there are as many already.
void growCatalogue(Database& db, int procedures);
