// Stand-in for the built-in fog include.
