/* Another change's step; this branch has none. */
