// Prints, for each file named on the command line, "ok" when Go's own
// parser accepts it, or "error LINE MESSAGE" with its first syntax error.
package main

import (
	"fmt"
	"go/parser"
	"go/scanner"
	"go/token"
	"os"
)

func main() {
	for _, path := range os.Args[1:] {
		src, err := os.ReadFile(path)
		if err != nil {
			fmt.Println("io", err)
			continue
		}
		fset := token.NewFileSet()
		_, err = parser.ParseFile(fset, path, src, 0)
		if err == nil {
			fmt.Println("ok")
			continue
		}
		if list, ok := err.(scanner.ErrorList); ok && len(list) > 0 {
			fmt.Printf("error %d %s\n", list[0].Pos.Line, list[0].Msg)
			continue
		}
		fmt.Println("error 0", err)
	}
}
