// Stand-in for the built-in hdr include.
