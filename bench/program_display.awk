# Prints member record lines (thirteen fields, each followed by '|') in the
# six-line display form of the register listing, an empty line after each
# member, between two rules of 78 hyphens. Texts are Latin-1 bytes.
BEGIN {
  FS = "|"
  rule = "------------------------------------------------------------------------------"
  print rule
}
{
  print "#" $1
  print "  " $2 "  " $3
  print "  " $4 "  " $5 " " $6
  print "  k: " $7 " t: " $8 " a: " $9
  print "  Liittynyt " $10 ".  J\344senmaksu " $11 " mk.  Maksettu " $12 " mk."
  print "  " $13
  print ""
}
END { print rule }
